#include "PlayerFixture.h"
#include "support/DiskCallRecorder.h"
#include "support/LogCapture.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "library/MusicPlayerView.h"
#include "library/PlayerQueue.h"
#include "library/PlayerSongReader.h"
#include "library/lists/PlayQueue.h"
#include "library/PlayerTimeText.h"

#include "foundation/Settings.h"
#include "store/FetchedResultsController.h"
#include "store/ManagedObjectContext.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Event.h"
#include "ui/Label.h"
#include "ui/ScrollingLabel.h"
#include "ui/Slider.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

#include <algorithm>
#include <functional>
#include <mutex>
#include <QTimer>

namespace {

using testplayer::PlayerFixture;

class MusicPlayerPlaybackTest : public PlayerFixture {
protected:
    QList<QTimer *> ticks() const
    {
        return player->controller().findChildren<QTimer *>(QStringLiteral("seekTimeUpdate"));
    }
    QString playImage() const { return player->playerView()->playPauseButton()->image(ui::ControlState::Normal).name(); }
    // Shuffles by the given swap targets: the i-th pass exchanges entry i with entry targets[i].
    void shuffleWith(QList<quint32> targets)
    {
        player->queue().setRandom([targets, i = 0](quint32 bound) mutable {
            const quint32 target = targets.value(i);
            const quint32 offset = target - static_cast<quint32>(i++);
            EXPECT_LT(offset, bound);
            return offset;
        });
    }
};

TEST_F(MusicPlayerPlaybackTest, BeforeTheFirstHandOffNothingPlaysAndNothingOpens)
{
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->audioPlayer(), nullptr);
    player->play();
    player->pause();
    player->playPause();
    player->seekTimeValueChange(10);
    player->forward();
    player->backward();
    EXPECT_TRUE(players.made.empty());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(service.playbackStatus(), "Stopped");
}

TEST_F(MusicPlayerPlaybackTest, TheHandOffPlaysTheTappedSongAndTappingItAgainChangesNothing)
{
    addSongs({"a", "b", "c"});
    handOff(1);
    EXPECT_EQ(playingName(), "b");
    EXPECT_TRUE(player->isPlaying()) << "playing right after the start";
    EXPECT_EQ(player->playingSong().title, "Title b");
    audio()->advanceTo(30);

    handOff(1);
    EXPECT_EQ(players.made.size(), 1u) << "no restart";
    EXPECT_DOUBLE_EQ(player->audioPlayer()->currentTime(), 30);

    // A different list holding the same song at another row is still the same song.
    const QStringList otherPaths{paths[1], paths[0]};
    player->initWithArray(otherPaths, {songs[1], songs[0]}, 0);
    EXPECT_EQ(players.made.size(), 1u);
    EXPECT_EQ(queueNames(), QStringList({"a", "b", "c"})) << "the new list is dropped";

    handOff(2);
    EXPECT_EQ(playingName(), "c");
    EXPECT_EQ(player->currentSong(), 2);
}

TEST_F(MusicPlayerPlaybackTest, HandOffsOutsideTheListAreIgnored)
{
    addSongs({"a", "b"});
    for (int index : {-1, 2, 5}) {
        handOff(index);
        EXPECT_TRUE(players.made.empty()) << index;
    }
    player->initWithArray({}, {}, 0);
    EXPECT_TRUE(players.made.empty());
}

TEST_F(MusicPlayerPlaybackTest, NextAndPreviousWrapAroundTheQueue)
{
    const struct {
        int count;
        int start;
        bool forward;
        int expected;
    } cases[] = {
        {3, 0, true, 1}, {3, 2, true, 0}, {3, 0, false, 2}, {3, 1, false, 0}, {1, 0, true, 0}, {1, 0, false, 0},
    };
    addSongs({"a", "b", "c"});
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " entries from " << c.start << (c.forward ? " forward" : " backward"));
        player->initWithArray(paths.mid(0, c.count), std::vector<Song *>(songs.begin(), songs.begin() + c.count), c.start);
        if (player->currentSong() != c.start || player->arrayOfSongs().size() != c.count) {
            // The same song as before: hand over another first, then the one wanted.
            player->initWithArray({paths[(c.start + 1) % 3]}, {songs[static_cast<std::size_t>((c.start + 1) % 3)]}, 0);
            player->initWithArray(paths.mid(0, c.count), std::vector<Song *>(songs.begin(), songs.begin() + c.count), c.start);
        }
        ASSERT_EQ(player->currentSong(), c.start);
        const std::size_t before = players.made.size();
        c.forward ? player->forward() : player->backward();
        EXPECT_EQ(player->currentSong(), c.expected);
        EXPECT_EQ(players.made.size(), before + 1) << "a new start, also of the same entry";
        EXPECT_EQ(player->playingSong().path, paths[c.expected]);
    }
}

TEST_F(MusicPlayerPlaybackTest, NextWhilePausedPlaysTheOtherSong)
{
    addSongs({"a", "b"});
    handOff(0);
    player->view();
    player->pause();
    EXPECT_EQ(playImage(), "play.png");
    player->forward();
    EXPECT_EQ(playingName(), "b");
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(playImage(), "pause.png");
}

TEST_F(MusicPlayerPlaybackTest, RepeatOneRestartsTheSongOnNextPreviousAndItsEnd)
{
    addSongs({"a", "b", "c"});
    handOff(1);
    player->view();
    player->setRepeats();
    EXPECT_EQ(player->playerView()->repeatButton()->title(ui::ControlState::Normal), "Repeat One");
    player->forward();
    player->backward();
    audio()->finish();
    EXPECT_EQ(players.names, QStringList({"b", "b", "b", "b"}));
    EXPECT_EQ(player->currentSong(), 1);
    EXPECT_TRUE(player->isPlaying());
    player->setRepeats();
    EXPECT_EQ(player->playerView()->repeatButton()->title(ui::ControlState::Normal), "Repeat");
    player->forward();
    EXPECT_EQ(playingName(), "c");
}

TEST_F(MusicPlayerPlaybackTest, TheEndOfASongPlaysTheNextAndTheLastOneDismissesTheScreen)
{
    addSongs({"a", "b"});
    ui::ViewController presenter;
    handOff(0);
    presenter.presentViewController(player.get(), true);
    ASSERT_EQ(player->presentingViewController(), &presenter);

    audio()->finish(false);
    EXPECT_EQ(players.names, QStringList({"a"})) << "an unsuccessful end does nothing";

    audio()->finish();
    EXPECT_EQ(playingName(), "b");
    EXPECT_EQ(player->presentingViewController(), &presenter);

    audio()->finish();
    EXPECT_EQ(players.names, QStringList({"a", "b"})) << "nothing more plays";
    EXPECT_EQ(player->presentingViewController(), nullptr);
    EXPECT_EQ(player->currentSong(), 1);
    EXPECT_EQ(player->arrayOfSongs(), paths);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(ticks().isEmpty()) << "the tick stops with the song";
    EXPECT_EQ(service.playbackStatus(), "Stopped");

    // Tapping the song that ended plays it again rather than showing it stopped at its end.
    handOff(1);
    EXPECT_EQ(players.names, QStringList({"a", "b", "b"}));
    EXPECT_TRUE(player->isPlaying());
    handOff(1);
    EXPECT_EQ(players.names, QStringList({"a", "b", "b"})) << "while it plays, a tap changes nothing again";
}

TEST_F(MusicPlayerPlaybackTest, ShufflePermutesPathsAndRecordsAlikeAndKeepsThePlayingSong)
{
    addSongs({"a", "b", "c", "d"});
    handOff(1);
    player->view();
    shuffleWith({3, 1, 3, 3}); // a b c d -> d b c a -> d b c a -> d b a c
    player->setShuffle();
    EXPECT_EQ(queueNames(), QStringList({"d", "b", "a", "c"}));
    EXPECT_EQ(player->playerView()->shuffleButton()->title(ui::ControlState::Normal), "Shuffle All");
    EXPECT_EQ(players.made.size(), 1u) << "the song plays on";
    EXPECT_EQ(player->currentSong(), 1);

    player->forward();
    EXPECT_EQ(playingName(), "a");
    EXPECT_EQ(player->playingSong().title, "Title a") << "texts describe the file that plays";
    EXPECT_EQ(service.nowPlayingInfo().title, "Title a");

    player->setShuffle();
    EXPECT_EQ(player->playerView()->shuffleButton()->title(ui::ControlState::Normal), "Shuffle");
    EXPECT_EQ(queueNames(), QStringList({"d", "b", "a", "c"})) << "turning shuffle off keeps the order";
}

// The playing song keeps its place when the queue is shuffled around it, whichever place the
// random order gives it: Repeat One and the song's end go on from the song that plays.
TEST_F(MusicPlayerPlaybackTest, ShuffleKeepsThePlayingSongCurrentForRepeatOneAndItsEnd)
{
    const struct {
        QList<quint32> targets;
        QStringList order;
    } cases[] = {
        {{4, 1, 2, 3, 4}, {"e", "b", "c", "d", "a"}}, // the pass leaves c where it was
        {{2, 1, 2, 3, 4}, {"a", "b", "c", "d", "e"}}, // c b a d e: c and a change places again
        {{1, 2, 2, 4, 4}, {"b", "a", "c", "e", "d"}}, // b c a e d: c and a change places again
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.targets.size());
        paths.clear();
        songs.clear();
        players.names.clear();
        makePlayer();
        addSongs({"a", "b", "c", "d", "e"});
        handOff(2);
        shuffleWith(c.targets);
        player->setShuffle();
        EXPECT_EQ(player->currentSong(), 2);
        EXPECT_EQ(queueNames(), c.order) << "the song that plays stays current";

        player->setRepeats();
        audio()->finish();
        EXPECT_EQ(playingName(), "c") << "Repeat One repeats the song that was playing";
        EXPECT_EQ(player->playingSong().title, "Title c");
        player->setRepeats();
        audio()->finish();
        EXPECT_EQ(playingName(), queueNames().at(3)) << "the end plays the entry after it";
    }
}

TEST_F(MusicPlayerPlaybackTest, ShuffleWithOneEntryOnlyChangesTheTitle)
{
    addSong("a");
    handOff(0);
    player->setShuffle();
    EXPECT_TRUE(player->shuffleAll());
    EXPECT_EQ(queueNames(), QStringList({"a"}));
    EXPECT_EQ(players.made.size(), 1u);
}

TEST_F(MusicPlayerPlaybackTest, AHandOffWhileShuffledPlaysTheNewListInOrderAndTheSameSongStillChangesNothing)
{
    addSongs({"a", "b", "c"});
    handOff(0);
    shuffleWith({2, 1, 2}); // a b c -> c b a
    player->setShuffle();
    EXPECT_EQ(player->currentSong(), 0);
    handOff(0);
    EXPECT_EQ(players.made.size(), 1u) << "a is still the song that plays";

    handOff(1);
    EXPECT_EQ(queueNames(), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(player->shuffleAll());
    player->forward();
    EXPECT_EQ(playingName(), "c");
}

TEST_F(MusicPlayerPlaybackTest, OneTickAtATimeAfterManySongChanges)
{
    addSongs({"a", "b", "c"});
    handOff(0);
    for (int i = 0; i < 10; ++i)
        (i % 3 == 0) ? player->backward() : player->forward();
    const QList<QTimer *> alive = ticks();
    ASSERT_EQ(alive.size(), 1);
    EXPECT_TRUE(alive.front()->isActive());
    EXPECT_EQ(alive.front()->interval(), 1000);
    // The players left behind go once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(players.alive(), 1) << "one file player";
}

TEST_F(MusicPlayerPlaybackTest, TheTickShowsElapsedAndRemainingTime)
{
    players.duration = 250;
    addSong("a");
    handOff(0);
    player->view();
    audio()->advanceTo(65.7);
    ticks().front()->timeout({});
    MusicPlayerView *screen = player->playerView();
    EXPECT_EQ(screen->seekDone()->text(), " 1:05");
    EXPECT_EQ(screen->seekLeft()->text(), "-3:04");
    EXPECT_NEAR(screen->seekTime()->doubleValue(), 65.7, 0.3);
    EXPECT_DOUBLE_EQ(screen->seekTime()->maximumValue(), 250);
}

TEST_F(MusicPlayerPlaybackTest, TheDecodersLengthCorrectsTheSliderAndTheDesktop)
{
    players.duration = 180;
    addSong("a");
    handOff(0);
    player->view();
    EXPECT_DOUBLE_EQ(player->playerView()->seekTime()->maximumValue(), 180) << "known at the start";
    audio()->measure(183.5);
    EXPECT_DOUBLE_EQ(player->playerView()->seekTime()->maximumValue(), 183.5);
    EXPECT_DOUBLE_EQ(service.nowPlayingInfo().durationSeconds, 183.5);
    EXPECT_EQ(service.metadata().value("mpris:length").toLongLong(), 183'500'000);
}

TEST(PlayerTimeTextTest, ElapsedAndRemainingTexts)
{
    const struct {
        double duration;
        double current;
        const char *elapsed;
        const char *remaining;
    } cases[] = {
        {185, 0, " 0:00", "-3:05"},  {600, 0, " 0:00", "-10:00"}, {100, 55, " 0:55", " 0:45"},
        {200, 200, " 3:20", " 0:00"}, {700, 600, "10:00", "-1:40"}, {10, 65.9, " 1:05", " 0:00"},
        {0, 0, " 0:00", " 0:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.duration << " / " << c.current);
        EXPECT_EQ(PlayerTimeText::elapsed(c.current), c.elapsed);
        EXPECT_EQ(PlayerTimeText::remaining(c.duration, c.current), c.remaining);
    }
}

TEST_F(MusicPlayerPlaybackTest, AToggleFromTheDesktopTogglesExactlyOnce)
{
    addSong("a");
    handOff(0);
    ui::Application application;
    application.beginReceivingRemoteControlEvents();
    player->view();
    player->viewWillAppear(false); // the screen takes the remote controls first
    ASSERT_TRUE(player->isFirstResponder());

    audio()->calls.clear();
    EXPECT_TRUE(application.sendRemoteControlEvent({ui::Event::Type::RemoteControl,
                                                    ui::Event::Subtype::RemoteControlTogglePlayPause}));
    EXPECT_EQ(audio()->calls, QStringList({"pause"}));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(playImage(), "play.png");

    const struct {
        ui::Event::Subtype subtype;
        bool handled;
        bool playingAfter;
    } events[] = {
        {ui::Event::Subtype::RemoteControlPlay, true, true},
        {ui::Event::Subtype::RemoteControlPause, true, false},
        {ui::Event::Subtype::RemoteControlPlay, true, true},
        {ui::Event::Subtype::RemoteControlStop, true, false},
        {ui::Event::Subtype::RemoteControlBeginSeekingForward, false, false},
    };
    for (const auto &e : events) {
        SCOPED_TRACE(static_cast<int>(e.subtype));
        EXPECT_EQ(player->remoteControlReceived({ui::Event::Type::RemoteControl, e.subtype}), e.handled);
        EXPECT_EQ(player->isPlaying(), e.playingAfter);
    }
    EXPECT_FALSE(player->remoteControlReceived({ui::Event::Type::Motion, ui::Event::Subtype::RemoteControlPlay}));
    EXPECT_FALSE(player->isPlaying());
}

// The desktop's Stop stops: the song goes back to its start and the desktop reads Stopped until
// something plays again.
TEST_F(MusicPlayerPlaybackTest, StopGoesBackToTheStartAndTheDesktopReadsStopped)
{
    addSongs({"a", "b"});
    handOff(0);
    player->view();
    audio()->advanceTo(42);
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(audio()->currentTime(), 0.0);
    EXPECT_EQ(service.playbackStatus(), "Stopped");
    EXPECT_EQ(service.positionMicroseconds(), 0);
    EXPECT_EQ(service.nowPlayingInfo().title, "Title a") << "the song stays published";
    EXPECT_EQ(playImage(), "play.png");
    EXPECT_EQ(player->playerView()->seekDone()->text(), " 0:00");
    player->pause();
    EXPECT_EQ(service.playbackStatus(), "Stopped") << "a pause after a stop is still a stop";

    player->play();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(service.playbackStatus(), "Playing");
    EXPECT_EQ(players.names, QStringList({"a"})) << "the same song, from its start";

    player->stop();
    handOff(0);
    EXPECT_EQ(players.names, QStringList({"a", "a"})) << "a tap on the stopped song plays it";
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(service.playbackStatus(), "Playing");
}

TEST_F(MusicPlayerPlaybackTest, SeekingWhilePausedResumesAndTellsTheDesktop)
{
    addSong("a");
    handOff(0);
    player->view();
    player->pause();
    EXPECT_EQ(service.playbackStatus(), "Paused");
    audio()->calls.clear();

    player->seekTimeValueChange(42);
    EXPECT_EQ(audio()->calls, QStringList({"stop", "seek 42", "prepare", "play", "prepare"}));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(playImage(), "pause.png");
    EXPECT_EQ(service.playbackStatus(), "Playing");
    EXPECT_GE(service.positionMicroseconds(), 42'000'000);
    EXPECT_LT(service.positionMicroseconds(), 44'000'000);
    EXPECT_EQ(player->playerView()->seekDone()->text(), " 0:42");
}

TEST_F(MusicPlayerPlaybackTest, PauseAndResumeReachTheDesktopWithThePosition)
{
    addSong("a");
    handOff(0);
    EXPECT_EQ(service.playbackStatus(), "Playing");
    EXPECT_EQ(service.nowPlayingInfo().title, "Title a");
    EXPECT_EQ(service.nowPlayingInfo().artist, "Artist a");
    EXPECT_EQ(service.nowPlayingInfo().album, "Album a");
    EXPECT_DOUBLE_EQ(service.nowPlayingInfo().durationSeconds, 200);

    audio()->advanceTo(12);
    player->playPause();
    EXPECT_EQ(service.playbackStatus(), "Paused");
    EXPECT_EQ(service.positionMicroseconds(), 12'000'000) << "a paused clock stands still";
    audio()->advanceTo(12);
    player->playPause();
    EXPECT_EQ(service.playbackStatus(), "Playing");
    EXPECT_GE(service.positionMicroseconds(), 12'000'000);
}

TEST_F(MusicPlayerPlaybackTest, EverySongStartStoresTheNowPlayingKeysAndTheAlbumColour)
{
    addSong("a", {QColor(200, 10, 10), Qt::yellow});
    addSong("b", {QColor(10, 200, 10), Qt::yellow});
    handOff(0);
    player->forward();
    player->publisher().waitForWrites();
    testsupport::waitUntil([] { return false; }, 50); // the cover's hand-back to the main thread
    EXPECT_EQ(settings.stringForKey("nowPlayingTitle"), "Title b");
    EXPECT_EQ(settings.stringForKey("nowPlayingArtist"), "Artist b");
    EXPECT_EQ(settings.stringForKey("nowPlayingAlbum"), "Album b");
    const QImage artwork = graphics::ImageData::decode(settings.dataForKey("nowPlayingArtwork"));
    EXPECT_EQ(artwork.pixelColor(0, 0), QColor(10, 200, 10));
    EXPECT_EQ(foundation::KeyedArchive::unarchiveColor(settings.dataForKey("myColor")), QColor(10, 200, 10));
}

// Song starts and skips cost the main thread no disk work: the now-playing keys, the album colour,
// the desktop's cover file and the removal of the previous one are all written by workers.
TEST_F(MusicPlayerPlaybackTest, SongStartsLeaveTheDiskToWorkers)
{
    addSongs({"a", "b", "c"});
    const testsupport::DiskCallRecorder disk;
    QStringList covers{QString()};
    const auto waitForNextCover = [&] {
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return !service.artworkPath().isEmpty() && service.artworkPath() != covers.last(); }));
        covers << service.artworkPath();
    };
    handOff(0);
    waitForNextCover();
    player->forward();
    waitForNextCover();
    player->backward();
    waitForNextCover();
    player->publisher().waitForWrites();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !QFileInfo::exists(covers[1]) && !QFileInfo::exists(covers[2]); }))
        << "the covers of a and b were removed";
    EXPECT_FALSE(disk.callsUnder(covers[1]).empty()) << "the recorder saw the cover files";

    QStringList onMainThread;
    for (const testsupport::DiskCall &call : disk.calls()) {
        if (call.mainThread)
            onMainThread << call.call + ' ' + call.path;
    }
    EXPECT_TRUE(onMainThread.isEmpty()) << onMainThread.join("; ").toStdString();
}

TEST_F(MusicPlayerPlaybackTest, WithoutAServiceOrOnceItIsGoneOnlyTheSettingsHearWhatPlays)
{
    addSongs({"a", "b", "c"});
    auto gone = std::make_unique<media::NowPlayingService>();
    const struct {
        const char *what;
        media::NowPlayingService *service;
        bool destroyFirst;
    } cases[] = {
        {"a screen given no service", nullptr, false},
        {"a screen whose service went away", gone.get(), true},
    };
    for (const auto &c : cases) {
        settings.setString("nowPlayingTitle", QString());
        makePlayer();
        player->setNowPlayingService(c.service);
        if (c.destroyFirst)
            gone.reset();
        handOff(0);
        audio()->advanceTo(5);
        player->playPause();
        player->playPause();
        player->forward();
        player->stop();
        player->publisher().waitForWrites();
        EXPECT_EQ(settings.stringForKey("nowPlayingTitle"), "Title b") << c.what;
        EXPECT_FALSE(service.hasSong()) << c.what << ": the fixture's service was not handed over";
        EXPECT_EQ(player->publisher().service(), nullptr) << c.what;
    }
}

TEST_F(MusicPlayerPlaybackTest, ARecordDeletedWhileQueuedIsNeverReadAndTheFileStillPlays)
{
    addSongs({"a", "b"});
    handOff(0);
    store.context->deleteObject(songs[1]);
    ASSERT_TRUE(store.context->save());

    player->forward();
    EXPECT_EQ(playingName(), "b");
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->playingSong().title, "b") << "what the file itself says";
    EXPECT_TRUE(player->playingSong().recordId.isNull());
    EXPECT_TRUE(player->playingSong().albumColors.isEmpty());
}

TEST_F(MusicPlayerPlaybackTest, APlayingSongRecordedAnewShowsItsNewTextsWithoutRestarting)
{
    addSongs({"a"});
    handOff(0);
    player->view();
    // What a tag save does: the old record goes and a new one names the same file.
    store.context->deleteObject(songs[0]);
    auto *renamed = store.context->insertNewObject<Song>("Song");
    renamed->setName("New Title");
    renamed->setSongPath(paths[0]);
    ASSERT_TRUE(store.context->save());

    EXPECT_EQ(player->playingSong().title, "New Title");
    EXPECT_EQ(player->playerView()->textSongTitle()->text(), "New Title");
    EXPECT_EQ(players.made.size(), 1u);

    store.context->deleteObject(renamed);
    ASSERT_TRUE(store.context->save());
    EXPECT_EQ(player->playingSong().title, "a") << "no record left: the file's own title";
}

TEST_F(MusicPlayerPlaybackTest, ASingleFilePlaysOutsideTheQueueAndItsEndStops)
{
    addSongs({"a", "b"});
    handOff(1);
    const QString loose = files.filePath("loose.mp3");
    QFile(loose).open(QIODevice::WriteOnly);
    player->initWithPath(loose);
    EXPECT_EQ(playingName(), "loose");
    EXPECT_EQ(player->playingSong().title, "loose");
    EXPECT_EQ(player->currentSong(), 1) << "no queue index is taken";
    EXPECT_EQ(player->arrayOfSongs(), paths);
    handOff(1);
    EXPECT_EQ(playingName(), "b") << "the queue's song is not the one playing any more";

    player->initWithPath(loose);
    audio()->finish();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(players.names.size(), 4u) << "nothing more plays";
}

// A file the library does not know is read for its tags once per start, on a worker: the start
// shows its name at once, then the tags, which reach the desktop once they are in.
TEST_F(MusicPlayerPlaybackTest, AFileWithoutARecordIsReadOnceAndOffTheMainThread)
{
    const QString loose = files.filePath("loose.mp3");
    testsupport::Mp3Spec spec;
    spec.title = "Loose Title";
    spec.artist = "Loose Artist";
    spec.album = "Loose Album";
    spec.coverImage = testsupport::Mp3Fixture::solidImage(32, Qt::magenta);
    spec.coverFormat = "PNG";
    ASSERT_TRUE(testsupport::Mp3Fixture::write(loose, spec));
    std::mutex mutex;
    QList<QThread *> readers;
    player->controller().setFileReader([&](const QString &path) {
        const std::lock_guard lock(mutex);
        readers << QThread::currentThread();
        return PlayerSongReader::fromFile(path);
    });
    QSignalSpy changed(player.get(), &MusicPlayerViewController::songChanged);
    player->initWithPath(loose);
    EXPECT_EQ(player->playingSong().title, "loose") << "its name until its tags are in";
    ASSERT_TRUE(testsupport::waitUntil([&] { return player->playingSong().title == "Loose Title"; }));
    EXPECT_EQ(player->playingSong().artist, "Loose Artist");
    EXPECT_EQ(player->playingSong().album, "Loose Album");
    EXPECT_EQ(graphics::ImageData::decode(player->playingSong().albumArt).pixelColor(5, 5), QColor(Qt::magenta));
    EXPECT_EQ(service.nowPlayingInfo().title, "Loose Title") << "published once, with its tags";
    EXPECT_EQ(player->title(), "Loose Title - Loose Artist");
    EXPECT_EQ(changed.count(), 2);
    const std::lock_guard lock(mutex);
    ASSERT_EQ(readers.size(), 1) << "one read per start";
    EXPECT_NE(readers.front(), QThread::currentThread());
}

// A tap in a list of a hundred thousand songs must not read them all on the main thread: the list
// hands over the ids and the tapped song's file, the tapped song starts, the other files are read
// in the background, and an entry started before they are in is read on its own.
TEST_F(MusicPlayerPlaybackTest, AListsQueueIsHandedOverWithoutReadingItsSongs)
{
    QStringList names;
    for (char name = 'a'; name <= 't'; ++name)
        names << QString(QChar(name));
    addSongs(names);
    // The list's own context, as a list has: the songs it has not shown are not read there.
    store::ManagedObjectContext listContext(store.context->sharedPersistentStoreCoordinator());
    store::FetchedResultsController results(
        store::FetchRequest(QStringLiteral("Song"), {}, {store::SortDescriptor{QStringLiteral("name"), true}}),
        &listContext);
    ASSERT_TRUE(results.performFetch());
    for (const bool forwardAtOnce : {true, false}) {
        SCOPED_TRACE(forwardAtOnce);
        makePlayer();
        const std::size_t readBefore = listContext.registeredObjectCount();
        const PlayQueue queue = PlayQueue::fromResults(results, 2);
        EXPECT_EQ(queue.path, paths.at(2));
        player->initWithQueue(queue);
        EXPECT_EQ(playingName(), "c");
        EXPECT_EQ(player->playingSong().title, "Title c");
        EXPECT_LE(listContext.registeredObjectCount(), readBefore + 3) << "the tapped song, its album and artist";
        if (forwardAtOnce) {
            player->forward();
            EXPECT_EQ(playingName(), "d") << "an entry whose file is not in yet is read on its own";
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return player->arrayOfSongs() == paths; }))
            << "the queue's files never came in";
        player->backward();
        EXPECT_EQ(playingName(), forwardAtOnce ? "c" : "b");
        handOff(forwardAtOnce ? 2 : 1);
        EXPECT_EQ(players.names.size(), forwardAtOnce ? 3u : 2u) << "the playing song again changes nothing";
        players.names.clear();
    }
    player.reset(); // it follows the list's context, which goes first
}

TEST_F(MusicPlayerPlaybackTest, AnEntryThatCannotBeOpenedIsSkippedAndSaidSo)
{
    addSong("a");
    addSong("b", {Qt::red, Qt::blue}, false);
    addSong("c");
    testsupport::LogCapture log;
    handOff(0);
    player->forward();
    ASSERT_TRUE(testsupport::waitUntil([&] { return playingName() == "c"; }));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->currentSong(), 2);
    EXPECT_TRUE(log.lines().filter("Cannot play").filter("b.mp3").size() == 1) << log.lines().join("\n").toStdString();
}

TEST_F(MusicPlayerPlaybackTest, AQueueWithNothingPlayableStops)
{
    addSong("a", {}, false);
    addSong("b", {}, false);
    testsupport::LogCapture log;
    handOff(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.lines().contains("Nothing left to play"); }));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(players.names, QStringList({"a", "b"})) << "each entry tried once";
    EXPECT_EQ(service.playbackStatus(), "Stopped");
}

// Play after the last song (or the single file) ended plays that song again from its start, as a
// file player that finished does, and the desktop hears it play from 0; until then it reads
// Stopped, not Paused at the end.
TEST_F(MusicPlayerPlaybackTest, PlayAfterTheEndStartsTheSongAgainFromItsStart)
{
    addSongs({"a", "b"});
    const struct {
        const char *what;
        bool singleFile;
        std::function<void(MusicPlayerViewController &)> play;
        double from;
    } cases[] = {
        {"play, the queue's last song", false, [](MusicPlayerViewController &p) { p.play(); }, 0.0},
        {"toggle, the queue's last song", false, [](MusicPlayerViewController &p) { p.playPause(); }, 0.0},
        {"play, a single file", true, [](MusicPlayerViewController &p) { p.play(); }, 0.0},
        {"a seek, the queue's last song", false, [](MusicPlayerViewController &p) { p.seekTimeValueChange(30); }, 30.0},
    };
    for (const auto &c : cases) {
        makePlayer();
        if (c.singleFile)
            player->initWithPath(paths.at(1));
        else
            handOff(1);
        QSignalSpy finished(&player->controller(), &PlaybackController::queueFinished);
        const int opened = static_cast<int>(players.names.size());
        audio()->advanceTo(150);
        audio()->finish();
        EXPECT_EQ(finished.count(), 1) << c.what;
        EXPECT_FALSE(player->isPlaying()) << c.what;
        EXPECT_EQ(service.playbackStatus(), "Stopped") << c.what;
        EXPECT_EQ(service.positionMicroseconds(), 0) << c.what;

        c.play(*player);
        EXPECT_TRUE(player->isPlaying()) << c.what;
        EXPECT_EQ(players.names.size(), opened) << c.what << ": the same file player, from its start";
        EXPECT_DOUBLE_EQ(audio()->currentTime(), c.from) << c.what;
        EXPECT_EQ(service.playbackStatus(), "Playing") << c.what;
        EXPECT_EQ(service.positionMicroseconds(), static_cast<qint64>(c.from * 1e6)) << c.what;
        EXPECT_EQ(ticks().size(), 1) << c.what << ": the time shown moves again";
        audio()->finish();
        EXPECT_EQ(finished.count(), 2) << c.what << ": and it ends again";
    }
}

// Entries that cannot be opened, at the queue's edges and across its wrap-around: each is passed
// over in the direction the queue was moving; one reached by playing on at the queue's end ends
// the queue as the last song's end does, resting on the song that sounded last (opened again, at
// its start), unless Repeat One goes round; and the failures are counted only since the last song
// that sounded. Play, or a seek, on an entry that failed tries it again. Names starting with '-'
// have no file.
TEST_F(MusicPlayerPlaybackTest, EntriesThatCannotBeOpenedArePassedOverTheWayTheQueueMoves)
{
    const struct {
        const char *what;
        QStringList queue;
        int start;
        bool repeatOne;
        // next, previous, sound (the player reports a position), gone (its file is deleted), end, play, seek
        QStringList actions;
        QStringList opened;
        int finished;
        bool playing;
        const char *current; // the entry the queue stands on at the end
    } cases[] = {
        {"an album whose last file is gone plays through once and rests on its last song", {"a", "-b"}, 0, false,
         {"sound", "end"}, {"a", "b", "a"}, 1, false, "a"},
        {"Play then plays that song from its start", {"a", "-b"}, 0, false, {"sound", "end", "play"},
         {"a", "b", "a"}, 1, true, "a"},
        {"a song it rests on that is gone too moves nothing", {"a", "-b"}, 0, false, {"sound", "gone", "end"},
         {"a", "b", "a"}, 1, false, "a"},
        {"a tap on a gone last entry ends the queue", {"a", "-b"}, 1, false, {}, {"b"}, 1, false, "b"},
        {"with Repeat One it goes round instead", {"a", "-b"}, 1, true, {}, {"b", "a"}, 0, true, "a"},
        {"Next goes round past a gone last entry", {"a", "b", "-c"}, 1, false, {"next"}, {"b", "c", "a"}, 0, true,
         "a"},
        {"failures count from the last song that sounded", {"a", "-b", "-c"}, 0, false,
         {"sound", "next", "sound", "next"}, {"a", "b", "c", "a", "b", "c", "a"}, 0, true, "a"},
        {"Previous steps back over a gone entry", {"a", "-b", "c"}, 2, false, {"previous"}, {"c", "b", "a"}, 0, true,
         "a"},
        {"Previous goes round past a gone first entry", {"-a", "b", "c"}, 1, false, {"previous"}, {"b", "a", "c"},
         0, true, "c"},
        {"Play after a gone last entry ended the queue tries it once more", {"a", "-b"}, 1, false, {"play"},
         {"b", "b"}, 2, false, "b"},
        {"so does a seek, which plays nothing meanwhile", {"a", "-b"}, 1, false, {"seek"}, {"b", "b"}, 2, false, "b"},
        {"Previous goes round over two gone entries back to the song", {"a", "-b", "-c"}, 0, false,
         {"sound", "previous"}, {"a", "c", "b", "a"}, 0, true, "a"},
    };
    for (const auto &c : cases) {
        paths.clear();
        songs.clear();
        for (QString name : c.queue) {
            const bool gone = name.startsWith('-');
            name.remove('-');
            QFile::remove(files.filePath(name + ".mp3"));
            addSong(name, {Qt::red}, !gone);
        }
        makePlayer();
        players.names.clear();
        if (c.repeatOne)
            player->setRepeats();
        QSignalSpy finished(&player->controller(), &PlaybackController::queueFinished);
        const auto settle = [] {
            // A file player tells its failure from the event loop; each failure may open the next.
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
        };
        handOff(c.start);
        settle();
        for (const QString &action : c.actions) {
            if (action == "next")
                player->forward();
            else if (action == "previous")
                player->backward();
            else if (action == "sound")
                audio()->reach(1.0);
            else if (action == "gone")
                QFile::remove(files.filePath(playingName() + ".mp3"));
            else if (action == "end")
                audio()->finish();
            else if (action == "play")
                player->play();
            else if (action == "seek")
                player->seekTimeValueChange(30);
            settle();
        }
        EXPECT_EQ(players.names, c.opened) << c.what;
        EXPECT_EQ(finished.count(), c.finished) << c.what;
        EXPECT_EQ(player->isPlaying(), c.playing) << c.what;
        EXPECT_EQ(service.playbackStatus(), c.playing ? "Playing" : "Stopped") << c.what;
        EXPECT_EQ(ticks().size(), c.playing ? 1 : 0) << c.what << ": the time shown moves only while a song plays";
        EXPECT_EQ(queueNames().value(player->currentSong()), c.current) << c.what;
        EXPECT_EQ(player->playingSong().title, QStringLiteral("Title ") + c.current) << c.what;
    }
}

// An album whose last file is gone, played through: the player rests on the last song that
// sounded as after a normal end, and the desktop names that song, stopped at its start; Play plays
// it from there. Where no song sounded, it says at once that there is nothing to play.
TEST_F(MusicPlayerPlaybackTest, AQueueThatEndsOnAGoneEntryRestsOnTheSongThatSoundedLast)
{
    addSongs({"a", "b"});
    addSong("c", {Qt::red}, false);
    testsupport::LogCapture log;
    handOff(1);
    audio()->reach(100);
    audio()->finish();
    ASSERT_TRUE(testsupport::waitUntil([&] { return players.names.size() == 3; }))
        << players.names.join(", ").toStdString();
    EXPECT_EQ(players.names, QStringList({"b", "c", "b"}));
    EXPECT_EQ(player->currentSong(), 1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(audio()->currentTime(), 0.0);
    EXPECT_EQ(service.nowPlayingInfo().title, "Title b");
    EXPECT_EQ(service.playbackStatus(), "Stopped");
    EXPECT_EQ(service.positionMicroseconds(), 0);
    EXPECT_FALSE(log.lines().contains("Nothing left to play"));

    player->play();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(players.names.size(), 3) << "the song the queue rests on plays, no other file opens";
    EXPECT_DOUBLE_EQ(audio()->currentTime(), 0.0);
    EXPECT_EQ(service.playbackStatus(), "Playing");
    EXPECT_EQ(service.nowPlayingInfo().title, "Title b");

    handOff(2); // a tap on the gone song: nothing else sounded since this hand-off
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.lines().contains("Nothing left to play"); }));
    EXPECT_EQ(players.names.last(), "c");
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(service.playbackStatus(), "Stopped");
}

} // namespace

// A damaged store set aside and emptied in place while a song plays: the library fills again and its
// new records take the ids the old ones had. The player must never show or publish one of them for
// a file of its queue, which it plays on as files without records.
class StoreEmptiedTest : public MusicPlayerPlaybackTest {
protected:
    void emptyTheStore()
    {
        oldIds.clear();
        for (const Song *song : songs)
            oldIds.push_back(song->objectId());
        store::Error error;
        ASSERT_TRUE(store.coordinator->replaceDamagedStore(store.dir.filePath("Damaged.sqlite"), &error))
            << error.description().toStdString();
        store.context->mergePendingChanges();
    }
    // Songs x, y, z recorded anew in the emptied store, on other files but under the old ids.
    void fillAgain()
    {
        const QStringList queued = paths;
        paths.clear();
        songs.clear();
        addSongs({"x", "y", "z"});
        for (std::size_t i = 0; i < songs.size(); ++i)
            ASSERT_EQ(songs[i]->objectId(), oldIds[i]) << "the new rows must reuse the old ids for this test";
        paths = queued;
    }

    std::vector<store::ObjectId> oldIds;
};

TEST_F(StoreEmptiedTest, ThePlayingSongAndTheQueuePlayOnAsFilesAndNeverShowAnotherSongsRecord)
{
    addSongs({"a", "b", "c"});
    handOff(0);
    player->view();
    emptyTheStore();
    EXPECT_TRUE(player->playingSong().recordId.isNull());
    EXPECT_EQ(player->playingSong().title, "a") << "what the file itself says";
    EXPECT_TRUE(player->isPlaying());
    fillAgain();
    songs[0]->setName("Renamed x");
    ASSERT_TRUE(store.context->save());
    EXPECT_EQ(player->playingSong().title, "a");
    EXPECT_EQ(player->playerView()->textSongTitle()->text(), "a");

    player->forward();
    EXPECT_EQ(playingName(), "b") << "the queue keeps its files";
    EXPECT_EQ(player->playingSong().title, "b");
    EXPECT_TRUE(player->playingSong().albumColors.isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return service.nowPlayingInfo().title == "b"; }))
        << "published: " << service.nowPlayingInfo().title.toStdString();
    EXPECT_EQ(player->arrayOfSongs(), paths);
}

TEST_F(StoreEmptiedTest, EntriesQueuedByTheirRecordAloneLeaveTheQueue)
{
    addSongs({"a", "b", "c"});
    PlayQueue queue;
    for (const Song *song : songs)
        queue.ids.push_back(song->objectId());
    queue.index = 1;
    queue.path = paths[1];
    queue.context = store.context.get(); // without the list's request: the other files are not read
    player->initWithQueue(queue);
    ASSERT_EQ(playingName(), "b");
    emptyTheStore();
    fillAgain();

    EXPECT_EQ(player->arrayOfSongs(), QStringList{paths[1]});
    EXPECT_EQ(player->currentSong(), 0);
    player->forward();
    EXPECT_EQ(playingName(), "b") << "the one entry left starts again";
    EXPECT_EQ(player->playingSong().title, "b");
    EXPECT_EQ(players.names, QStringList({"b", "b"}));
}

// A list's context may go before the player does; the player then no longer reads through it.
TEST_F(MusicPlayerPlaybackTest, ThePlayerOutlivesTheContextOfItsQueuesRecords)
{
    addSongs({"a", "b", "c"});
    auto listContext = std::make_unique<store::ManagedObjectContext>(store.coordinator);
    PlayQueue queue;
    for (const Song *song : songs)
        queue.ids.push_back(song->objectId());
    queue.index = 0;
    queue.path = paths[0];
    queue.context = listContext.get(); // without the list's request: the other files are not read
    player->initWithQueue(queue);
    EXPECT_EQ(player->controller().context(), listContext.get());
    listContext.reset();
    EXPECT_EQ(player->controller().context(), nullptr);

    testsupport::LogCapture log;
    player->forward(); // b's file was never read and can no longer be: passed over
    ASSERT_TRUE(testsupport::waitUntil([&] { return playingName() == "a" && players.names.size() == 4; }))
        << players.names.join(", ").toStdString();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->playingSong().title, "a") << "a file without a record to read it through";
    EXPECT_TRUE(player->playingSong().recordId.isNull());
    EXPECT_EQ(log.lines().filter("Cannot play").size(), 2) << log.lines().join("\n").toStdString();
    player.reset();
}
