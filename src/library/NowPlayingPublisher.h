#pragma once

#include "library/PlayerSong.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace foundation {
class Settings;
}
namespace media {
class NowPlayingService;
}

// Tells the desktop's media controls and the settings what the player plays. A song's texts,
// length and position reach the desktop at once; the cover is decoded and the settings keys
// (which hold the cover as PNG) are written by one background worker, so a song start never waits
// for an image codec or a settings file. Writes keep their order; a song start supersedes the
// writes of earlier starts still waiting. Main thread only.
class NowPlayingPublisher : public QObject {
    Q_OBJECT
public:
    // Writes the settings keys into the given settings, which outlive the publisher.
    explicit NowPlayingPublisher(foundation::Settings &settings, QObject *parent = nullptr);
    ~NowPlayingPublisher() override;

    // The service the desktop learns from; none (the default, or once it is gone) tells the
    // desktop nothing, while the settings keys are still written.
    void setService(media::NowPlayingService *service);
    media::NowPlayingService *service() const;

    void publishSong(const PlayerSong &song, double durationSeconds, double elapsedSeconds, bool playing);
    void publishPlaying(bool playing, double elapsedSeconds);
    void publishSeek(double elapsedSeconds);
    // Stopped at the start of the song published last.
    void publishStopped();
    // The playing song's length as the decoder measured it.
    void publishDuration(double seconds);
    // The playing album's first colour, for the side menu's tint.
    void storeColor(const QColor &color);

    // Blocks until every write asked for so far is done (quitting, tests).
    void waitForWrites();

signals:
    // The cover of the song published last is decoded and stored.
    void artworkPublished();

private:
    foundation::Settings &settings_;
    QPointer<media::NowPlayingService> service_;
    QThreadPool writer_;
    std::shared_ptr<std::atomic<int>> generation_;
};
