#pragma once

#include "media/AudioPlayer.h"

#include <memory>

namespace media {

class PlaybackEngine;

// The application's file player: GStreamer on the default audio output, driven from a worker
// thread of its own (see PlaybackEngine), so that no call here waits for a file to open, a
// pipeline to change state or a decoder to be torn down. Each call queues its command for the
// worker and answers at once from what this player asked for and last heard: isPlaying() is
// what was asked, currentTime() the last position reported (or the seek asked for since).
//
// Building and tearing down a decoding pipeline takes tens of milliseconds, so the players of one
// process share one: the newest player takes it over at creation, and a player that has been
// taken over plays no more (it answers as a stopped player and ignores commands). The worker
// thread ends when the last player goes.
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

    // Queues a command for the worker.
    template<typename Command>
    void send(Command command) const;
    void listen();
    void fail(const QString &reason);

    QUrl url_;
    std::shared_ptr<Pipeline> pipeline_;
    int token_;
    double duration_ = 0.0;
    qint64 positionMs_ = 0;
    int seekSerial_ = 0;
    double volume_ = 1.0;
    bool prepared_ = false;
    bool playing_ = false;
    bool failed_ = false;
};

} // namespace media
