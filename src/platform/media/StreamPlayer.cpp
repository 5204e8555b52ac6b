/*
 * Plays a network stream with QMediaPlayer while it downloads: each chunk of the HTTP reply goes
 * into a StreamBuffer, and the player is given that buffer as its source once startBytes have
 * arrived or the transfer has ended. Status changes go through setStatus, which tells listeners on
 * a later turn; a failure stops the player and aborts the fetch. The download is capped at
 * maximumBytes, and a stream cut at the cap still plays what was kept.
 */
#include "media/StreamPlayer.h"

#include "media/StreamBuffer.h"
#include "net/HttpClient.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace media {

namespace {

// The decoder starts once this much has arrived, or the whole file when it is shorter.
constexpr qint64 startBytes = 32 * 1024;

} // namespace

StreamPlayer::StreamPlayer(const QUrl &url, QObject *parent)
    : QObject(parent)
    , url_(url)
    , buffer_(std::make_unique<StreamBuffer>())
    , output_(std::make_unique<QAudioOutput>())
    , player_(std::make_unique<QMediaPlayer>())
{
    player_->setAudioOutput(output_.get());
    connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
            setStatus(Status::ReadyToPlay);
        else if (status == QMediaPlayer::InvalidMedia)
            setStatus(Status::Failed, tr("The stream cannot be played."));
        else if (status == QMediaPlayer::EndOfMedia)
            emit didPlayToEnd();
    });
    connect(player_.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) { setStatus(Status::Failed, text); });

    // An address refused up front is reported on a later turn, when listeners can be connected,
    // and no request is sent.
    if (const std::optional<net::Error> refused = net::HttpClient::checkAddress(url_)) {
        const QString reason = refused->description();
        QTimer::singleShot(0, this, [this, reason] { setStatus(Status::Failed, reason); });
        return;
    }
    reply_ = net::detail::mainManager()->get(net::detail::makeRequest(url_, 60000));
    connect(reply_, &QNetworkReply::readyRead, this, &StreamPlayer::readArrived);
    connect(reply_, &QNetworkReply::finished, this, &StreamPlayer::fetchEnded);
}

StreamPlayer::~StreamPlayer()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    player_->disconnect(this);
    player_->stop();
    // Emptied first, the pipeline takes its decoder apart while the player is still whole; the
    // player then lets go of the buffer before the buffer goes.
    player_->setSource(QUrl());
    player_.reset();
}

void StreamPlayer::readArrived()
{
    if (!reply_ || status_ == Status::Failed)
        return;
    const int httpStatus = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (httpStatus < 200 || httpStatus > 299)
        return; // reported when the transfer ends
    // The length comes from the first chunk that carries it; without a Content-Length, total_
    // stays -1 and bufferedFraction() reports 0 until the transfer ends.
    if (total_ < 0) {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        total_ = length.isValid() ? length.toLongLong() : -1;
    }
    const QByteArray bytes = reply_->readAll();
    // With 10 bytes left under the cap and 25 arriving, only 10 are kept and the transfer is
    // aborted; fetchEnded then sets the source if it was not set yet.
    if (buffer_->received() + bytes.size() > maximumBytes) {
        buffer_->append(bytes.left(maximumBytes - buffer_->received()));
        reply_->abort();
        return;
    }
    buffer_->append(bytes);
    emit bufferedChanged(bufferedFraction());
    // With startBytes of 32 KiB and chunks of 20 KiB, the source is set on the second chunk; a
    // file shorter than that waits for fetchEnded.
    if (!sourceSet_ && buffer_->received() >= startBytes) {
        sourceSet_ = true;
        player_->setSourceDevice(buffer_.get(), url_);
    }
}

void StreamPlayer::fetchEnded()
{
    QNetworkReply *reply = reply_;
    if (!reply)
        return;
    // Takes the last bytes before reply_ is cleared, as readArrived ignores a missing reply.
    readArrived();
    reply_ = nullptr;
    reply->deleteLater();
    const std::optional<net::Error> failure = net::detail::replyFailure(reply);
    // An abort at the cap is also a failure of the reply; having reached maximumBytes marks it as
    // the cap's, so the stream still plays.
    const bool cutAtLimit = buffer_->received() >= maximumBytes;
    if (failure && !cutAtLimit) {
        setStatus(Status::Failed, failure->description());
        return;
    }
    if (buffer_->received() == 0) {
        setStatus(Status::Failed, tr("The stream is empty."));
        return;
    }
    total_ = buffer_->received();
    buffer_->finish();
    emit bufferedChanged(1.0);
    if (!sourceSet_) {
        sourceSet_ = true;
        player_->setSourceDevice(buffer_.get(), url_);
    }
}

void StreamPlayer::setStatus(Status status, const QString &error)
{
    // A failure is final: no later status replaces it, and a repeat of the current status is not
    // told again.
    if (status_ == status || status_ == Status::Failed)
        return;
    status_ = status;
    error_ = error;
    if (status == Status::Failed) {
        player_->stop();
        if (reply_)
            reply_->abort();
    }
    // Listeners hear of it on a later turn, never from inside the call that changed it.
    QTimer::singleShot(0, this, [this, status] { emit statusChanged(status); });
}

void StreamPlayer::play()
{
    if (status_ != Status::Failed)
        player_->play();
}

void StreamPlayer::pause()
{
    player_->pause();
}

bool StreamPlayer::isPlaying() const
{
    return player_->playbackState() == QMediaPlayer::PlayingState;
}

double StreamPlayer::bufferedFraction() const
{
    if (buffer_->isFinished())
        return 1.0;
    if (total_ <= 0)
        return 0.0;
    return std::min(1.0, double(buffer_->received()) / double(total_));
}

double StreamPlayer::duration() const
{
    return double(player_->duration()) / 1000.0;
}

double StreamPlayer::availableDuration() const
{
    // The buffered share of the bytes times the length, which treats the bytes as spread evenly
    // over the song's time.
    return bufferedFraction() * duration();
}

double StreamPlayer::currentTime() const
{
    return double(player_->position()) / 1000.0;
}

} // namespace media
