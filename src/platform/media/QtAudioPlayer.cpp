#include "media/QtAudioPlayer.h"

#include "media/PlaybackEngine.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace media {

// The worker thread and its engine, shared by the players of the process.
struct QtAudioPlayer::Pipeline {
    Pipeline()
        : engine(new PlaybackEngine)
    {
        thread.setObjectName(QStringLiteral("Playback"));
        engine->moveToThread(&thread);
        // The engine (and the decoding pipeline with it) is torn down on its own thread as it ends.
        QObject::connect(&thread, &QThread::finished, engine, &QObject::deleteLater);
        thread.start();
    }
    ~Pipeline()
    {
        thread.quit();
        thread.wait();
    }

    QThread thread;
    PlaybackEngine *engine;
    QPointer<QtAudioPlayer> owner;
    int lastToken = 0;
};

std::shared_ptr<QtAudioPlayer::Pipeline> QtAudioPlayer::sharedPipeline()
{
    // Alive while some player holds it; the next player after the last one builds a new one.
    static std::weak_ptr<Pipeline> shared;
    std::shared_ptr<Pipeline> pipeline = shared.lock();
    if (!pipeline) {
        pipeline = std::make_shared<Pipeline>();
        shared = pipeline;
    }
    return pipeline;
}

QtAudioPlayer::QtAudioPlayer(const QUrl &url, QObject *parent)
    : AudioPlayer(parent)
    , url_(url)
    , pipeline_(sharedPipeline())
    , token_(++pipeline_->lastToken)
{
    // Take the pipeline over: the previous player's commands are ignored from now on.
    pipeline_->owner = this;
    pipeline_->engine->announce(token_);
    listen();
    send([token = token_](PlaybackEngine &engine) { engine.takeOver(token); });
}

QtAudioPlayer::~QtAudioPlayer()
{
    if (isCurrent()) {
        send([token = token_](PlaybackEngine &engine) { engine.release(token); });
        pipeline_->owner = nullptr;
    }
}

template<typename Command>
void QtAudioPlayer::send(Command command) const
{
    PlaybackEngine *engine = pipeline_->engine;
    QMetaObject::invokeMethod(engine, [engine, command] { command(*engine); }, Qt::QueuedConnection);
}

// The engine's reports arrive queued on the main thread; those of other players are dropped, and so
// are this player's own once a newer one has taken the pipeline over (they were on their way).
void QtAudioPlayer::listen()
{
    PlaybackEngine *engine = pipeline_->engine;
    connect(engine, &PlaybackEngine::durationChanged, this, [this](int token, qint64 ms) {
        const double seconds = static_cast<double>(ms) / 1000.0;
        if (token != token_ || !isCurrent() || qFuzzyCompare(duration_, seconds))
            return;
        duration_ = seconds;
        emit durationChanged(duration_);
    });
    connect(engine, &PlaybackEngine::positionChanged, this, [this](int token, qint64 ms, int serial) {
        if (token != token_ || !isCurrent() || serial != seekSerial_)
            return; // another song's, or made before the latest seek
        positionMs_ = ms;
        emit positionChanged(static_cast<double>(ms) / 1000.0);
    });
    connect(engine, &PlaybackEngine::ended, this, [this](int token) {
        if (token != token_ || !isCurrent() || !playing_)
            return;
        playing_ = false;
        emit didFinishPlaying(true);
    });
    connect(engine, &PlaybackEngine::failed, this, [this](int token, const QString &reason) {
        if (token == token_)
            fail(reason);
    });
}

bool QtAudioPlayer::isCurrent() const
{
    return pipeline_->owner == this;
}

std::unique_ptr<AudioPlayer> QtAudioPlayer::create(const QUrl &url)
{
    return std::make_unique<QtAudioPlayer>(url);
}

QUrl QtAudioPlayer::url() const
{
    return url_;
}

bool QtAudioPlayer::prepareToPlay()
{
    if (!isCurrent() || failed_)
        return false;
    if (prepared_)
        return true;
    prepared_ = true;
    if (!url_.isLocalFile()) {
        fail(QStringLiteral("cannot open %1").arg(url_.toString()));
        return false;
    }
    send([token = token_, url = url_](PlaybackEngine &engine) { engine.open(token, url); });
    return true;
}

bool QtAudioPlayer::play()
{
    if (!prepareToPlay())
        return false;
    playing_ = true;
    send([token = token_](PlaybackEngine &engine) { engine.play(token); });
    return true;
}

void QtAudioPlayer::pause()
{
    playing_ = false;
    if (isCurrent())
        send([token = token_](PlaybackEngine &engine) { engine.pause(token); });
}

void QtAudioPlayer::stop()
{
    // QMediaPlayer::stop() would also rewind; this stop keeps the position, as pausing does.
    pause();
}

bool QtAudioPlayer::isPlaying() const
{
    return playing_;
}

double QtAudioPlayer::duration() const
{
    return duration_;
}

double QtAudioPlayer::currentTime() const
{
    return static_cast<double>(positionMs_) / 1000.0;
}

void QtAudioPlayer::setCurrentTime(double seconds)
{
    if (!isCurrent())
        return;
    positionMs_ = static_cast<qint64>(std::max(seconds, 0.0) * 1000.0);
    const int serial = ++seekSerial_;
    send([token = token_, ms = positionMs_, serial](PlaybackEngine &engine) { engine.seek(token, ms, serial); });
}

double QtAudioPlayer::volume() const
{
    return volume_;
}

void QtAudioPlayer::setVolume(double volume)
{
    volume_ = std::clamp(volume, 0.0, 1.0);
    if (isCurrent())
        send([token = token_, volume = volume_](PlaybackEngine &engine) { engine.setVolume(token, volume); });
}

void QtAudioPlayer::fail(const QString &reason)
{
    if (failed_)
        return;
    failed_ = true;
    const bool wasPlaying = playing_;
    playing_ = false;
    // Never from inside the caller's own call: the caller may be deciding what to play next. A
    // listener may drop this player on hearing of the failure, so the end is told only to a player
    // still alive.
    QTimer::singleShot(0, this, [this, reason, wasPlaying] {
        const QPointer<QtAudioPlayer> self(this);
        emit failed(reason);
        if (self && wasPlaying)
            emit didFinishPlaying(false);
    });
}

} // namespace media
