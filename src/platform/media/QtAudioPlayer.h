#pragma once

#include "media/AudioPlayer.h"

#include <QMediaPlayer>

#include <memory>

class QAudioOutput;

namespace media {

// The application's file player: Qt Multimedia (GStreamer underneath) on the default audio output.
// The decoder opens the file in the background; until it has, a seek is kept and applied once the
// file is loaded, and isPlaying() already answers what was asked.
class QtAudioPlayer : public AudioPlayer {
    Q_OBJECT
public:
    explicit QtAudioPlayer(const QUrl &url, QObject *parent = nullptr);
    ~QtAudioPlayer() override;

    static std::unique_ptr<AudioPlayer> create(const QUrl &url);

    QUrl url() const override;
    bool prepareToPlay() override;
    bool play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override;
    double duration() const override;
    double currentTime() const override;
    void setCurrentTime(double seconds) override;
    double volume() const override;
    void setVolume(double volume) override;

private:
    void mediaStatusChanged(QMediaPlayer::MediaStatus status);
    void errorOccurred(QMediaPlayer::Error error, const QString &errorString);
    void fail(const QString &reason);

    QUrl url_;
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    double duration_ = 0.0;
    qint64 pendingPositionMs_ = -1;
    bool prepared_ = false;
    bool playing_ = false;
    bool failed_ = false;
};

} // namespace media
