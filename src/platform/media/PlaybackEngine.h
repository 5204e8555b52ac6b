#pragma once

#include <QObject>
#include <QUrl>

class QAudioOutput;
class QMediaPlayer;

namespace media {

// The decoding pipeline (Qt Multimedia's QMediaPlayer on a QAudioOutput, GStreamer underneath),
// living on a worker thread of its own: opening a file, starting, pausing, seeking and tearing down
// block that thread, never the main one.
//
// Every method runs on the engine's thread (callers queue them there); every signal is sent from
// it. The pipeline serves one owner at a time, named by a token: takeOver() hands it to a new
// owner, after which commands and reports carry that owner's token and commands with any other
// token are ignored. Reports of a position carry the serial of the last seek applied, so that an
// owner can drop a report made before its latest seek.
class PlaybackEngine : public QObject {
    Q_OBJECT
public:
    explicit PlaybackEngine(QObject *parent = nullptr);
    ~PlaybackEngine() override;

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
    void ensurePlayer();
    void discardPlayer();
    bool isLoaded() const;
    void mediaStatusChanged();
    void reportError(const QString &reason);

    QAudioOutput *output_ = nullptr;
    QMediaPlayer *player_ = nullptr;
    int token_ = 0;
    int serial_ = 0;
    qint64 pendingMs_ = -1;
    bool wantsToPlay_ = false;
    bool failed_ = false;
    // Kept here as well as on the output, which a new pipeline replaces.
    float volume_ = 1.0F;
};

} // namespace media
