#pragma once

#include "media/AudioPlayer.h"

#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <vector>

namespace testplayer {

// A file player whose clock the test sets: it plays nothing, knows the duration it was given and
// stands where the test puts it. A file that does not exist fails as the real player does: later,
// never inside the call.
class FakeAudioPlayer : public media::AudioPlayer {
public:
    FakeAudioPlayer(const QUrl &url, double duration)
        : url_(url)
        , duration_(duration)
    {
    }

    QUrl url() const override { return url_; }
    bool prepareToPlay() override
    {
        calls << "prepare";
        if (QFileInfo(url_.toLocalFile()).isFile())
            return true;
        if (!failing_) {
            failing_ = true;
            QTimer::singleShot(0, this, [this] { emit failed(QStringLiteral("no such file")); });
        }
        return false;
    }
    bool play() override
    {
        calls << "play";
        if (!prepareToPlay())
            return false;
        playing_ = true;
        return true;
    }
    void pause() override
    {
        calls << "pause";
        playing_ = false;
    }
    void stop() override
    {
        calls << "stop";
        playing_ = false;
    }
    bool isPlaying() const override { return playing_; }
    double duration() const override { return duration_; }
    double currentTime() const override { return time_; }
    void setCurrentTime(double seconds) override
    {
        calls << QStringLiteral("seek %1").arg(seconds);
        time_ = seconds;
    }
    double volume() const override { return volume_; }
    void setVolume(double volume) override { volume_ = volume; }

    // The test's clock.
    void advanceTo(double seconds) { time_ = seconds; }
    // The song sounds and the player says where it stands, as it does while a song plays.
    void reach(double seconds)
    {
        time_ = seconds;
        emit positionChanged(seconds);
    }
    // The decoder measures another length than the file's headers gave.
    void measure(double seconds)
    {
        duration_ = seconds;
        emit durationChanged(seconds);
    }
    // The song runs out (or breaks off).
    void finish(bool successfully = true)
    {
        time_ = duration_;
        playing_ = false;
        emit didFinishPlaying(successfully);
    }

    QStringList calls;

private:
    QUrl url_;
    double duration_;
    double time_ = 0.0;
    double volume_ = 1.0;
    bool playing_ = false;
    bool failing_ = false;
};

// Makes fake players and keeps an eye on each, so a test can see which are still alive.
class FakeAudioPlayers {
public:
    media::AudioPlayerFactory factory()
    {
        return [this](const QUrl &url) {
            auto player = std::make_unique<FakeAudioPlayer>(url, duration);
            made.push_back(player.get());
            names << QFileInfo(url.toLocalFile()).completeBaseName();
            return player;
        };
    }

    int alive() const
    {
        int count = 0;
        for (const QPointer<FakeAudioPlayer> &player : made)
            count += player ? 1 : 0;
        return count;
    }
    FakeAudioPlayer *last() const { return made.empty() ? nullptr : made.back().data(); }

    double duration = 200.0;
    std::vector<QPointer<FakeAudioPlayer>> made;
    // The base names of the files opened, in order.
    QStringList names;
};

} // namespace testplayer
