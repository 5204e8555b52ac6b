#pragma once

#include <QObject>
#include <QUrl>

#include <atomic>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

namespace media {

// GStreamer's playbin for audio alone, on the default audio output (PulseAudio when a server is
// reachable; a sink that only keeps time when there is no output at all).
//
// Lives on one thread, whose event loop must run: every method is called there and every signal is
// sent from there. Loading a file, starting, pausing and seeking return at once; the pipeline
// changes state on its own threads and its bus's messages come back to this object's thread as
// queued calls. Letting a file go (load() of the next, stop(), the destructor) waits for the
// pipeline's threads to stop, a few milliseconds.
//
// The pipeline is kept from file to file: a new file only takes it to READY (through NULL after
// an error, which builds the decoding elements anew), which keeps the connection to the sound
// server, and the device buffer is short, so that the next file sounds a few tens of milliseconds
// after it is asked for instead of the 130 ms of silence and more that a default sink would play
// first. It is let go only once in NULL.
class AudioPipeline : public QObject {
    Q_OBJECT
public:
    explicit AudioPipeline(QObject *parent = nullptr);
    ~AudioPipeline() override;

    // False when GStreamer or its playbin are missing; every other call is then ignored.
    bool isValid() const;

    // Lets the current file go and opens this one, paused once its first sound is decoded
    // (prerolled()).
    void load(const QUrl &url);
    QUrl url() const;
    void play();
    void pause();
    // Lets the file go; load() opens the next.
    void stop();
    // Only once prerolled; false when the pipeline refused it.
    bool seek(qint64 milliseconds);
    // Linear, from 0 (silent) to 1.
    void setVolume(double volume);

    // Milliseconds; -1 while unknown.
    qint64 position() const;
    qint64 duration() const;
    // The file is open and its first sound decoded (also after a seek's has been).
    bool isPrerolled() const;

signals:
    // The file (or a seek in it) is ready to sound at once.
    void prerolled();
    void durationChanged(qint64 milliseconds);
    void endOfStream();
    // The file could not be opened or decoded; the pipeline stays as it is until load() or stop().
    void error(const QString &reason);

private:
    void handle(GstMessage *message);
    void reportDuration();
    // Stops the pipeline's threads and forgets the messages they sent.
    void toReady();

    GstElement *playbin_ = nullptr;
    QUrl url_;
    qint64 duration_ = -1;
    bool prerolled_ = false;
    // Raised whenever a file is let go; a message sent before is dropped on arrival.
    std::atomic<int> generation_ = 0;
    // An error was posted (or a file refused) since the pipeline was last reset through NULL.
    std::atomic<bool> faulted_ = false;
};

} // namespace media
