#pragma once

#include "library/MusicPlayerControls.h"
#include "library/PlayerQueue.h"
#include "library/PlayerSong.h"

#include "media/AudioPlayer.h"

#include <QColor>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MusicMetadata;
class NowPlayingPublisher;
class Song;

namespace foundation {
class Settings;
}
namespace store {
class ManagedObjectContext;
struct ChangeSet;
} // namespace store

namespace media {
class NowPlayingService;
}

// Playback without a screen: the queue (entries pairing a file with its song's record), repeat and
// shuffle, passing over entries that cannot be played, following the library's changes to the
// playing song, the now-playing information, the volume and the remote controls. The application
// delegate makes one and hands it to whoever plays or shows music (the player's screen, the pad's
// mini player, the remote controls); nothing reaches it through a global.
//
// Main thread only: every method is called and every signal is sent there. What is slow happens
// elsewhere and comes back to the main thread: the file player opens and decodes off it, a file's
// own tags are read once per song start on a worker of this controller, and the settings file is
// written by the publisher's worker.
//
//     PlaybackController playback(settings);        // plays through the application's file player
//     playback.initWithArray(paths, songs, row);    // paths[i] is songs[i]->songPath()
//     connect(&playback, &PlaybackController::songChanged, screen, &Screen::showSong);
class PlaybackController : public QObject, public MusicPlayerControls {
    Q_OBJECT
public:
    // Reads what the player shows of a file without a record; runs on a worker thread.
    using FileReader = std::function<PlayerSong(const QString &path)>;

    // The default makes the application's file players. What it tells the settings goes into the
    // given ones, which outlive the controller.
    explicit PlaybackController(foundation::Settings &settings, QObject *parent = nullptr);
    PlaybackController(foundation::Settings &settings, media::AudioPlayerFactory factory, QObject *parent = nullptr);
    ~PlaybackController() override;

    // The hand-off: the queue's file paths, their records in the same order (either list may be
    // longer; the queue takes the common length) and the entry to start. Changes nothing when that
    // entry is the song already playing. Shuffle and repeat stay as they are.
    void initWithArray(const QStringList &paths, const std::vector<Song *> &songs, int index) override;
    // The same with the queue's entries already paired; the records are looked up in `context`.
    void initWithEntries(std::vector<PlayerQueue::Entry> entries, int index, store::ManagedObjectContext *context);
    // The hand-off of a library list: the tapped song starts at once and the other entries' files
    // are read in the background with the list's request; an entry started before its file is in
    // is looked up on the spot.
    void initWithQueue(const PlayQueue &queue) override;
    // Plays one file on its own, outside any queue.
    void initWithPath(const QString &path);
    // Opens and plays queue entry index; an entry that cannot be opened is passed over.
    void playSongWithIndex(int index);

    // MusicPlayerControls.
    void play() override;
    void pause() override;
    void playPause() override;
    // Next and previous entry, wrapping around; with Repeat One on both restart the song.
    void forward() override;
    void backward() override;
    void stop() override;
    bool isPlaying() const override;

    void toggleRepeat();
    void toggleShuffle();
    bool repeatOne() const;
    bool shuffleAll() const;
    // Seeks to the second and resumes playing; on an entry that could not be opened, tries it
    // again from its start, as play() does.
    void seek(double seconds);
    // Restarts the 1-second tick and publishes the now-playing information; part of every start.
    void updateLockScreen();

    // From 0 to 1, kept from song to song.
    double volume() const;
    void setVolume(double volume);

    // The live file player of the current song; null before the first hand-off.
    media::AudioPlayer *audioPlayer() const;
    // The tag reader of the current file; null before the first hand-off.
    const MusicMetadata *song() const;
    // What the player shows for the current song: the record's values at the start (or when the
    // library changed it), or for a file without a record its tags once they are read.
    const PlayerSong &playingSong() const;
    // What the playing file's own tags hold, once read (empty until then).
    const PlayerSong &fileTags() const;
    // The colour stored under `myColor` for the playing song: the first album colour; without one,
    // what the settings hold.
    std::optional<QColor> storedColor() const;
    double duration() const;
    double currentTime() const;

    // The queue's paths in play order and the current index.
    QStringList arrayOfSongs() const;
    int currentSong() const;
    bool isSingleFile() const;
    // The library context the queue's records come from; null without records, and once that
    // context has gone.
    store::ManagedObjectContext *context() const;

    void setAudioPlayerFactory(media::AudioPlayerFactory factory);
    // The desktop's media controls that the now-playing information goes to; none until set (or
    // once the service is gone), and the desktop hears nothing.
    void setNowPlayingService(media::NowPlayingService *service);
    void setFileReader(FileReader reader);

    // Test and benchmark access.
    PlayerQueue &queue() const;
    NowPlayingPublisher &publisher() const;

signals:
    // A song started (also a restart of the same song), or what is shown of it changed (the
    // library changed its record, its file's tags were read).
    void songChanged();
    // After play, pause, toggle, stop, seek, a song start or an end.
    void playingChanged(bool playing);
    // The length the decoder measured for the playing song.
    void durationChanged(double seconds);
    // The position the file player reported (about ten times a second while playing).
    void positionChanged(double seconds);
    void volumeChanged(double volume);
    void repeatChanged(bool repeatOne);
    void shuffleChanged(bool shuffleAll);
    // The 1-second tick of the playing song.
    void tick();
    // A seek was made: the time display follows at once.
    void seeked(double seconds);
    // forward() or backward() started a song.
    void stepped();
    // The last song of the queue (or the single file) ended, or the entry that playing on reached
    // at the queue's end could not be opened (the queue then rests on the song that sounded last):
    // nothing more plays.
    void queueFinished();

private:
    // How the queue reached its current entry: by playing on (a hand-off, a song's end), or by the
    // user's Next or Previous.
    enum class Move { Onward, Next, Previous };

    void watchContext(store::ManagedObjectContext *context);
    void recordsChanged(const store::ChangeSet &changes);
    void recordsReplaced();
    void startSong(const QString &path, const store::ObjectId &recordId);
    void openSong(const QString &path, const store::ObjectId &recordId);
    void replacePlayer(const QUrl &url);
    void readFileTags(const QString &path);
    void readQueuePaths(const PlayQueue &queue);
    void queuePathsRead(int generation, const std::vector<store::ObjectId> &ids,
                        std::shared_ptr<std::vector<QString>> paths);
    void letGo(std::shared_ptr<void> bulk);
    void fileTagsRead(int generation, const PlayerSong &tags);
    void step(Move move);
    void restart();
    void retry();
    void finishQueue();
    void endOnUnplayable();
    void sounded();
    // Where the entry that sounded last now stands in the queue; -1 when none did.
    int lastSoundedEntry() const;
    void rest();
    void rewind();
    void reportStopped();
    void startTick();
    void audioPlayerDidFinishPlaying(media::AudioPlayer *player, bool successfully);
    void audioPlayerFailed(media::AudioPlayer *player, const QString &reason);
    void playbackChanged();

    struct State;
    std::unique_ptr<State> d_;
};
