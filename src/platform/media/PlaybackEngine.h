#pragma once

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <memory>

namespace media {

class AudioPipeline;

// The decoding pipeline (GStreamer's playbin, see AudioPipeline), driven from a worker thread of
// its own: opening a file, starting, pausing, seeking and tearing down block that thread at most,
// never the main one.
//
// Every method runs on the engine's thread (callers queue them there); every signal is sent from
// it. The pipeline serves one owner at a time, named by a token: takeOver() hands it to a new
// owner, after which commands and reports carry that owner's token and commands with any other
// token are ignored; what the file of an earlier owner reports after the pipeline was taken over
// is never told as the new owner's, and its error is told as that earlier owner's. Reports of a
// position carry the serial of the last seek applied, so that an owner can drop a report made
// before its latest seek.
class PlaybackEngine : public QObject {
    Q_OBJECT
public:
    explicit PlaybackEngine(QObject *parent = nullptr);
    ~PlaybackEngine() override;

    // A new owner is on its way (its takeOver() is queued): the commands of older owners still
    // waiting are dropped instead of opening files no one will hear. The one method that may be
    // called from any thread.
    void announce(int token);
    // The pipeline is the owner's from now on; whatever played is paused.
    void takeOver(int token);
    // Opens the file (or rewinds it, when it is the one already open) and reports its length,
    // first from its headers, then as the decoder measures it; a file that cannot be opened or
    // decoded is reported with failed().
    void open(int token, const QUrl &url);
    void play(int token);
    void pause(int token);
    // Applied at once when the file is open, else once it is.
    void seek(int token, qint64 milliseconds, int serial);
    void setVolume(int token, double volume);
    // The owner went: the pipeline stops when it is still that owner's.
    void release(int token);

signals:
    void durationChanged(int token, qint64 milliseconds);
    void positionChanged(int token, qint64 milliseconds, int serial);
    // The file played to its end while it was meant to play.
    void ended(int token);
    void failed(int token, const QString &reason);

private:
    bool isNewest(int token) const;
    void ensurePipelines();
    std::unique_ptr<AudioPipeline> makePipeline();
    void listenTo(AudioPipeline *pipeline);
    // Whether what the pipeline reports is about the owner's own file.
    bool hearsOwnersFile(const AudioPipeline *pipeline) const;
    void prerolled();
    void reportPosition();
    void reportError(const QString &reason);

    // Built on the engine's thread at first use. The spare is idle, or letting its last file go,
    // and takes the next file, so that opening one never waits for the last one's teardown.
    std::unique_ptr<AudioPipeline> pipeline_;
    std::unique_ptr<AudioPipeline> spare_;
    std::atomic<int> newestToken_ = 0;
    // While meant to play, the position is reported every 100 ms.
    QTimer positionTimer_;
    qint64 lastPositionMs_ = -1;
    int token_ = 0;
    int serial_ = 0;
    qint64 pendingMs_ = -1;
    bool wantsToPlay_ = false;
    bool failed_ = false;
    // The owner's file was given to the pipeline.
    bool opened_ = false;
    // The owner whose file the current pipeline was given last.
    int fileOwner_ = 0;
    // The headers' length is still to be told; a length the decoder measured meanwhile waits.
    bool headerPending_ = false;
    qint64 decodedMs_ = -1;
    double volume_ = 1.0;
};

} // namespace media
