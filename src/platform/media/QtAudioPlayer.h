#pragma once

#include "media/AudioPlayer.h"

#include <QMediaPlayer>

#include <QPointer>

#include <memory>

namespace media {

// The application's file player: Qt Multimedia (GStreamer underneath) on the default audio output.
// The decoder opens the file in the background; until it has, a seek is kept and applied once the
// file is loaded, and isPlaying() already answers what was asked.
//
// Building and tearing down a decoding pipeline takes tens of milliseconds, so the players of one
// process share one: the newest player takes it over at creation, and a player that has been
// taken over plays no more (it answers as a stopped player and ignores commands).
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

    // Whether this player holds the shared pipeline.
    bool isCurrent() const;

private:
    struct Pipeline;
    static std::shared_ptr<Pipeline> sharedPipeline();

    void mediaStatusChanged(QMediaPlayer::MediaStatus status);
    void errorOccurred(QMediaPlayer::Error error, const QString &errorString);
    void fail(const QString &reason);

    QUrl url_;
    std::shared_ptr<Pipeline> pipeline_;
    QMediaPlayer *player_;
    double duration_ = 0.0;
    qint64 pendingPositionMs_ = -1;
    bool prepared_ = false;
    bool playing_ = false;
    bool failed_ = false;
};

} // namespace media
