#include "media/QtAudioPlayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>

namespace media {

namespace {

// The length the file's own headers give, so that a caller knows it before the decoder has
// looked; 0 when they give none.
double headerDuration(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return 0.0;
    const TagLib::FileRef ref(path.toUtf8().constData(), true, TagLib::AudioProperties::Fast);
    if (ref.isNull() || !ref.audioProperties())
        return 0.0;
    return ref.audioProperties()->lengthInMilliseconds() / 1000.0;
}

} // namespace

struct QtAudioPlayer::Pipeline {
    Pipeline()
    {
        player.setAudioOutput(&output);
    }
    ~Pipeline() { player.setAudioOutput(nullptr); }

    QAudioOutput output;
    QMediaPlayer player;
    QPointer<QtAudioPlayer> owner;
    // GStreamer keeps a pipeline that reported an error in that error: the next file set on it
    // fails as well ("Internal data stream error"), so the next player builds a new one.
    bool spoiled = false;
};

std::shared_ptr<QtAudioPlayer::Pipeline> QtAudioPlayer::sharedPipeline()
{
    // Alive while some player holds it; the next player after the last one builds a new one.
    static std::weak_ptr<Pipeline> shared;
    std::shared_ptr<Pipeline> pipeline = shared.lock();
    if (!pipeline || pipeline->spoiled) {
        pipeline = std::make_shared<Pipeline>();
        shared = pipeline;
    }
    return pipeline;
}

QtAudioPlayer::QtAudioPlayer(const QUrl &url, QObject *parent)
    : AudioPlayer(parent)
    , url_(url)
    , pipeline_(sharedPipeline())
    , player_(&pipeline_->player)
{
    if (url_.isLocalFile())
        duration_ = headerDuration(url_.toLocalFile());
    // Take the pipeline over: the previous player hears nothing more from it.
    if (pipeline_->owner)
        QObject::disconnect(player_, nullptr, pipeline_->owner, nullptr);
    pipeline_->owner = this;
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, &QtAudioPlayer::mediaStatusChanged);
    connect(player_, &QMediaPlayer::errorOccurred, this, &QtAudioPlayer::errorOccurred);
    connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (ms <= 0 || qFuzzyCompare(duration_, ms / 1000.0))
            return;
        duration_ = ms / 1000.0;
        emit durationChanged(duration_);
    });
    connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        if (pendingPositionMs_ < 0)
            emit positionChanged(ms / 1000.0);
    });
}

QtAudioPlayer::~QtAudioPlayer()
{
    if (isCurrent()) {
        player_->stop();
        pipeline_->owner = nullptr;
    }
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
    if (!isCurrent())
        return false;
    if (prepared_)
        return !failed_;
    prepared_ = true;
    const QFileInfo file(url_.toLocalFile());
    if (!url_.isLocalFile() || !file.isFile() || !file.isReadable()) {
        fail(QStringLiteral("cannot open %1").arg(url_.toLocalFile()));
        return false;
    }
    failed_ = false;
    if (player_->source() == url_) {
        // The same file again (a song restarted): the pipeline keeps it, from the start.
        if (pendingPositionMs_ < 0)
            player_->setPosition(0);
    } else {
        player_->setSource(url_);
    }
    return true;
}

bool QtAudioPlayer::play()
{
    if (!prepareToPlay())
        return false;
    playing_ = true;
    player_->play();
    return true;
}

void QtAudioPlayer::pause()
{
    playing_ = false;
    if (isCurrent())
        player_->pause();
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
    if (pendingPositionMs_ >= 0)
        return pendingPositionMs_ / 1000.0;
    if (!isCurrent() || !prepared_)
        return 0.0; // the pipeline's position belongs to another song
    return player_->position() / 1000.0;
}

void QtAudioPlayer::setCurrentTime(double seconds)
{
    const qint64 ms = static_cast<qint64>(std::max(seconds, 0.0) * 1000.0);
    if (!isCurrent())
        return;
    const QMediaPlayer::MediaStatus status = player_->mediaStatus();
    if (!prepared_ || status == QMediaPlayer::NoMedia || status == QMediaPlayer::LoadingMedia) {
        pendingPositionMs_ = ms;
        return;
    }
    pendingPositionMs_ = -1;
    player_->setPosition(ms);
}

double QtAudioPlayer::volume() const
{
    return pipeline_->output.volume();
}

void QtAudioPlayer::setVolume(double volume)
{
    if (isCurrent())
        pipeline_->output.setVolume(static_cast<float>(std::clamp(volume, 0.0, 1.0)));
}

void QtAudioPlayer::mediaStatusChanged(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        if (pendingPositionMs_ >= 0) {
            player_->setPosition(pendingPositionMs_);
            pendingPositionMs_ = -1;
        }
        break;
    case QMediaPlayer::EndOfMedia:
        if (!playing_)
            break;
        playing_ = false;
        emit didFinishPlaying(true);
        break;
    case QMediaPlayer::InvalidMedia:
        fail(QStringLiteral("%1 is not audio that can be played").arg(url_.toLocalFile()));
        break;
    default:
        break;
    }
}

void QtAudioPlayer::errorOccurred(QMediaPlayer::Error error, const QString &errorString)
{
    if (error == QMediaPlayer::NoError)
        return;
    fail(errorString.isEmpty() ? QStringLiteral("cannot play %1").arg(url_.toLocalFile()) : errorString);
}

void QtAudioPlayer::fail(const QString &reason)
{
    if (failed_)
        return;
    failed_ = true;
    if (isCurrent())
        pipeline_->spoiled = true;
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
