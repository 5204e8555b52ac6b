#pragma once

#include "library/MusicPlayerControls.h"
#include "library/PlayerSong.h"

#include "media/AudioPlayer.h"
#include "ui/ViewController.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class MusicMetadata;
class MusicPlayerView;
class NowPlayingPublisher;
class PlaybackController;
class PlayerQueue;
class Song;

namespace foundation {
class Settings;
}
namespace media {
class NowPlayingService;
}
namespace services {
class SkinManager;
}

// The application's one music player screen, a view on the playback controller it is given: its
// texts, pictures, colours, bar and option sheet follow the playing song, and its buttons and the
// methods below act on the controller. The application delegate makes the only instance at launch;
// the library lists reach it through the application's services. Main thread only.
//
// Playing a list (what the library lists do on a tap):
//
//     MusicPlayerViewController *player = services.musicPlayer();
//     player->initWithArray(paths, songs, row);   // paths[i] is songs[i]->songPath()
//     presenter->presentViewController(player, true);   // modal, over the whole window
//
// Handing over the queue that is already playing, with the playing song's row, changes nothing, so
// a list may hand over on every tap. The screen is only borrowed by whoever presents it: its Done
// button (or Escape, or another back key) dismisses it and the song plays on; the last song ending
// dismisses it too.
// A list's now-playing button presents it again without a hand-off.
class MusicPlayerViewController : public ui::ViewController, public MusicPlayerControls {
    Q_OBJECT
public:
    // The screen of the application's controller, which outlives it, as does the skin manager the
    // screen dresses in.
    MusicPlayerViewController(PlaybackController &playback, const services::SkinManager &skins,
                              QObject *parent = nullptr);
    // A screen with a controller of its own, over the given file players (default: the
    // application's), which tells the given settings what it plays.
    MusicPlayerViewController(foundation::Settings &settings, const services::SkinManager &skins,
                              QObject *parent = nullptr);
    MusicPlayerViewController(foundation::Settings &settings, const services::SkinManager &skins,
                              media::AudioPlayerFactory factory, QObject *parent = nullptr);
    ~MusicPlayerViewController() override;

    PlaybackController &controller() const;

    // The hand-off, see PlaybackController::initWithArray.
    void initWithArray(const QStringList &paths, const std::vector<Song *> &songs, int index) override;
    void initWithQueue(const PlayQueue &queue) override;
    // Plays one file on its own, outside any queue; the screen shows what the file's tags hold.
    void initWithPath(const QString &path);
    // Opens and plays queue entry index; an entry that cannot be opened is skipped.
    void playSongWithIndex(int index);

    // MusicPlayerControls.
    void play() override;
    void pause() override;
    void playPause() override;
    // Next and previous entry, wrapping around; with Repeat One on both restart the song.
    void forward() override;
    void backward() override;
    void stop() override;
    // Whether the file player is playing; false before the first hand-off.
    bool isPlaying() const override;
    // The player itself: its screen is what the lists present.
    ui::ViewController *playerScreen() override;

    // The repeat and shuffle buttons.
    void setRepeats();
    void setShuffle();
    // Seeks to the given second and resumes playing (the position sliders send their value).
    void seekTimeValueChange(double seconds);
    // The 1-second tick: the time labels and the position slider.
    void seekTimeUpdate();
    // Restarts the tick and publishes the now-playing information; part of every song start.
    void updateLockScreen();
    // true shows "pause.png" on the play button, false "play.png".
    void setPlayImage(bool playing);
    // Dismisses the screen; playback goes on.
    void doneButtonWasTouched();
    // The options sheet: "Edit Tags", "Open In...".
    void actionSheet();

    // The playback volume, 0 to 1, kept from song to song; the screen's slider and the pad's mini
    // player both set it.
    double volume() const;
    void setVolume(double volume);

    // The live file player of the current song; null before the first hand-off.
    media::AudioPlayer *audioPlayer() const;
    // The tag reader of the current file; null before the first hand-off.
    const MusicMetadata *song() const;
    // What the player shows for the current song; empty before the first hand-off.
    const PlayerSong &playingSong() const;

    // The queue's paths in play order, the current index, and the two modes.
    QStringList arrayOfSongs() const;
    int currentSong() const;
    bool repeatOne() const;
    bool shuffleAll() const;

    // What "Edit Tags" of the options sheet presents over the player for the playing song's
    // record; without a factory (or a record) the sheet says the tags cannot be edited.
    using TagEditorFactory = std::function<std::unique_ptr<ui::ViewController>(Song &song)>;
    void setTagEditorFactory(TagEditorFactory factory);

    // The file players of the songs started from now on come from this factory (tests).
    void setAudioPlayerFactory(media::AudioPlayerFactory factory);
    // The now-playing information of its controller goes to this service (and to none once the
    // service is gone); a screen with a controller of its own has none until given one, and the
    // desktop hears nothing of it.
    void setNowPlayingService(media::NowPlayingService *service);

    // The screen's elements, built on the first view(); null before.
    MusicPlayerView *playerView() const;

    bool canBecomeFirstResponder() const override;
    bool remoteControlReceived(const ui::Event &event) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The screen takes the keyboard with its play button, so Space plays and pauses at once.
    void viewDidAppear(bool animated) override;
    // Presented, the back keys are Done.
    bool backKeyPressed() override;

    // Test and benchmark access: the queue (its random source) and the publisher (waiting for its
    // writes).
    PlayerQueue &queue() const;
    NowPlayingPublisher &publisher() const;

signals:
    // A song started (also a restart of the same song) or the playing song's record changed.
    void songChanged();
    // Playing or paused, after play, pause, toggle, seek, a song start or an end.
    void playingChanged(bool playing);
    void volumeChanged(double volume);

protected:
    void loadView() override;

private:
    void follow();
    void showSong();
    void applyAppearance();
    void addBackButton();
    bool editTags();

    struct State;
    std::unique_ptr<State> d_;
};
