#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QNetworkReply;

namespace media {

class StreamBuffer;

// Plays an audio file from an http or https address while it arrives, as a stream. The bytes are
// fetched by the player itself, so how much has arrived is known exactly: bufferedFraction() is
// the part of the file received (bytes received over the announced length).
//
// Main thread only. The status starts Unknown and turns ReadyToPlay once the decoder has what it
// needs, or Failed (an address that is not http or https, a transport error, a status outside
// 200-299, a body that cannot be decoded). statusChanged is emitted on a later turn of the event
// loop, never from inside the call that caused it; destroying the player stops everything and no
// signal follows.
class StreamPlayer : public QObject {
    Q_OBJECT
public:
    enum class Status { Unknown, ReadyToPlay, Failed };

    // The most kept in memory for one stream; the rest of a longer file is not fetched.
    static constexpr qint64 maximumBytes = 64LL * 1024 * 1024;

    explicit StreamPlayer(const QUrl &url, QObject *parent = nullptr);
    ~StreamPlayer() override;

    QUrl url() const { return url_; }
    Status status() const { return status_; }
    QString errorString() const { return error_; }

    void play();
    void pause();
    bool isPlaying() const;

    // The part of the file received, 0 to 1; 0 while the length is unknown, 1 once complete.
    double bufferedFraction() const;
    // Seconds of audio received: bufferedFraction() of the duration, 0 while the duration is unknown.
    double availableDuration() const;
    // Seconds; 0 while unknown.
    double duration() const;
    double currentTime() const;

signals:
    void statusChanged(media::StreamPlayer::Status status);
    void bufferedChanged(double fraction);
    // The stream played to its end.
    void didPlayToEnd();

private:
    void readArrived();
    void fetchEnded();
    void setStatus(Status status, const QString &error = {});

    QUrl url_;
    Status status_ = Status::Unknown;
    QString error_;
    qint64 total_ = -1;
    std::unique_ptr<StreamBuffer> buffer_;
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    QPointer<QNetworkReply> reply_;
    bool sourceSet_ = false;
};

} // namespace media
