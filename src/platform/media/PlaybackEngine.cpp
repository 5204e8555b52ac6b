#include "media/PlaybackEngine.h"

#include "media/TagFile.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>

#include <algorithm>

namespace media {

namespace {

// The length the file's own headers give, so that the owner knows it before the decoder has
// looked; 0 when they give none.
qint64 headerMilliseconds(const QString &path)
{
    return TagFile(path, TagFile::Length::Fast).lengthMilliseconds().value_or(0);
}

} // namespace

PlaybackEngine::PlaybackEngine(QObject *parent)
    : QObject(parent)
{
}

PlaybackEngine::~PlaybackEngine()
{
    if (player_)
        player_->setAudioOutput(nullptr);
}

// Built on the engine's own thread at first use, so that the pipeline's objects live there.
void PlaybackEngine::ensurePlayer()
{
    if (player_)
        return;
    output_ = new QAudioOutput(this);
    output_->setVolume(volume_);
    player_ = new QMediaPlayer(this);
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, &PlaybackEngine::mediaStatusChanged);
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &text) {
        if (error != QMediaPlayer::NoError)
            reportError(text.isEmpty() ? QStringLiteral("cannot play %1").arg(player_->source().toLocalFile()) : text);
    });
    connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (ms > 0)
            emit durationChanged(token_, ms);
    });
    connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        if (pendingMs_ < 0)
            emit positionChanged(token_, ms, serial_);
    });
}

void PlaybackEngine::takeOver(int token)
{
    const bool spoiled = failed_ || (player_ && player_->error() != QMediaPlayer::NoError);
    token_ = token;
    serial_ = 0;
    pendingMs_ = -1;
    wantsToPlay_ = false;
    failed_ = false;
    if (!player_)
        return;
    // GStreamer keeps a pipeline that reported an error in that error: the next file set on it
    // fails as well ("Internal data stream error"), so the next owner gets a new one.
    if (spoiled) {
        discardPlayer();
        return;
    }
    player_->pause();
}

void PlaybackEngine::discardPlayer()
{
    player_->disconnect(this);
    player_->stop();
    player_->setAudioOutput(nullptr);
    delete player_;
    delete output_;
    player_ = nullptr;
    output_ = nullptr;
}

void PlaybackEngine::open(int token, const QUrl &url)
{
    if (token != token_)
        return;
    const QFileInfo file(url.toLocalFile());
    if (!url.isLocalFile() || !file.isFile() || !file.isReadable()) {
        reportError(QStringLiteral("cannot open %1").arg(url.toLocalFile()));
        return;
    }
    if (const qint64 ms = headerMilliseconds(file.filePath()); ms > 0)
        emit durationChanged(token_, ms);
    ensurePlayer();
    if (player_->source() == url) {
        // The same file again (a song restarted): the pipeline keeps it, from the start.
        player_->setPosition(std::max<qint64>(pendingMs_, 0));
        pendingMs_ = -1;
    } else {
        player_->setSource(url);
        if (isLoaded() && pendingMs_ >= 0) {
            player_->setPosition(pendingMs_);
            pendingMs_ = -1;
        }
    }
}

void PlaybackEngine::play(int token)
{
    if (token != token_ || failed_ || !player_)
        return;
    wantsToPlay_ = true;
    player_->play();
}

void PlaybackEngine::pause(int token)
{
    if (token != token_)
        return;
    wantsToPlay_ = false;
    if (player_)
        player_->pause();
}

void PlaybackEngine::seek(int token, qint64 milliseconds, int serial)
{
    if (token != token_)
        return;
    serial_ = serial;
    if (player_ && isLoaded()) {
        pendingMs_ = -1;
        player_->setPosition(milliseconds);
    } else {
        pendingMs_ = milliseconds;
    }
}

void PlaybackEngine::setVolume(int token, double volume)
{
    if (token != token_)
        return;
    volume_ = static_cast<float>(std::clamp(volume, 0.0, 1.0));
    ensurePlayer();
    output_->setVolume(volume_);
}

void PlaybackEngine::release(int token)
{
    if (token != token_)
        return;
    wantsToPlay_ = false;
    if (player_)
        player_->stop();
}

bool PlaybackEngine::isLoaded() const
{
    const QMediaPlayer::MediaStatus status = player_->mediaStatus();
    return status != QMediaPlayer::NoMedia && status != QMediaPlayer::LoadingMedia
        && status != QMediaPlayer::InvalidMedia;
}

void PlaybackEngine::mediaStatusChanged()
{
    switch (player_->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        if (pendingMs_ >= 0) {
            player_->setPosition(pendingMs_);
            pendingMs_ = -1;
        }
        break;
    case QMediaPlayer::EndOfMedia:
        if (!wantsToPlay_)
            break;
        wantsToPlay_ = false;
        emit ended(token_);
        break;
    case QMediaPlayer::InvalidMedia:
        reportError(QStringLiteral("%1 is not audio that can be played").arg(player_->source().toLocalFile()));
        break;
    default:
        break;
    }
}

void PlaybackEngine::reportError(const QString &reason)
{
    if (failed_)
        return;
    failed_ = true;
    wantsToPlay_ = false;
    emit failed(token_, reason);
}

} // namespace media
