#include "library/LibraryStore.h"
#include "support/LogCapture.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "library/MusicPlayerViewController.h"
#include "library/PlaybackController.h"
#include "library/model/Song.h"

#include "foundation/Settings.h"
#include "media/AudioPlayer.h"
#include "media/NowPlayingService.h"
#include "services/SkinManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The application's own file player on a real file, headless: the sound goes to whatever output
// the machine has (a null sink on a build machine).
TEST(MusicPlayerRealPlaybackTest, PlaysAQueueOfRealFilesThroughToItsEnd)
{
    testfiles::LibraryStore store;
    QTemporaryDir dir;
    QStringList paths;
    std::vector<Song *> songs;
    for (const QString name : {"first", "second"}) {
        const QString path = dir.filePath(name + ".mp3");
        ASSERT_TRUE(testsupport::Mp3Fixture::write(path, {0.8, name}));
        auto *song = store.context->insertNewObject<Song>("Song");
        song->setName(name);
        song->setSongPath(path);
        paths << path;
        songs.push_back(song);
    }
    ASSERT_TRUE(store.context->save());

    media::NowPlayingService service;
    foundation::Settings settings(dir.filePath("settings.json"));
    const services::SkinManager skins(settings, QStringLiteral(":/skins"), QStringLiteral(":/images"));
    MusicPlayerViewController player(settings, skins);
    player.setNowPlayingService(&service);
    QSignalSpy started(&player, &MusicPlayerViewController::songChanged);
    player.initWithArray(paths, songs, 0);
    ASSERT_NE(player.audioPlayer(), nullptr);
    EXPECT_TRUE(player.isPlaying());
    // The file is opened on the player's own thread: its length follows the start by a signal.
    EXPECT_TRUE(testsupport::waitUntil([&] { return player.audioPlayer()->duration() > 0.7; }, 10000))
        << "the length never arrived";

    ASSERT_TRUE(testsupport::waitUntil([&] { return player.audioPlayer()->currentTime() > 0.1; }, 10000))
        << "the position never moved";
    ASSERT_TRUE(testsupport::waitUntil([&] { return player.currentSong() == 1; }, 15000))
        << "the end of the first song did not start the next";
    EXPECT_EQ(player.playingSong().title, "second");
    EXPECT_TRUE(player.isPlaying());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !player.isPlaying(); }, 15000))
        << "the last song never ended";
    EXPECT_EQ(player.currentSong(), 1) << "the end of the queue stays on its last song";
    EXPECT_EQ(started.count(), 2);
    EXPECT_EQ(service.playbackStatus(), "Stopped");
}

// A decoder that reached the end of its file plays nothing more when told to play: Play after the
// queue ended starts the last song again from its start, and it sounds and ends again.
TEST(MusicPlayerRealPlaybackTest, PlayAfterTheQueueEndedPlaysTheLastSongAgain)
{
    testfiles::LibraryStore store;
    QTemporaryDir dir;
    const QString path = dir.filePath("only.mp3");
    ASSERT_TRUE(testsupport::Mp3Fixture::write(path, {0.5, "only"}));
    auto *song = store.context->insertNewObject<Song>("Song");
    song->setName("only");
    song->setSongPath(path);
    ASSERT_TRUE(store.context->save());

    media::NowPlayingService service;
    foundation::Settings settings(dir.filePath("settings.json"));
    const services::SkinManager skins(settings, QStringLiteral(":/skins"), QStringLiteral(":/images"));
    MusicPlayerViewController player(settings, skins);
    player.setNowPlayingService(&service);
    QSignalSpy finished(&player.controller(), &PlaybackController::queueFinished);
    player.initWithArray({path}, {song}, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 1; }, 15000)) << "the song never ended";
    EXPECT_EQ(service.playbackStatus(), "Stopped");

    player.play();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(service.playbackStatus(), "Playing");
    EXPECT_EQ(service.positionMicroseconds(), 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return player.audioPlayer()->currentTime() > 0.1; }, 10000))
        << "the song played again never sounded";
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 2; }, 15000))
        << "the song played again never ended";
    EXPECT_FALSE(player.isPlaying());
}

// An album whose last file is not audio plays through once and stops: the failed last entry ends
// the queue as the end of the last song would, instead of going round to the first one, and the
// player rests on the song that sounded last.
TEST(MusicPlayerRealPlaybackTest, AQueueWhoseLastFileIsNotAudioPlaysThroughOnceAndStops)
{
    testfiles::LibraryStore store;
    QTemporaryDir dir;
    QStringList paths;
    std::vector<Song *> songs;
    for (const QString name : {"first", "notes"}) {
        const QString path = dir.filePath(name + ".mp3");
        if (name == "notes") {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("This is a shopping list, not a song.\n");
        } else {
            ASSERT_TRUE(testsupport::Mp3Fixture::write(path, {0.5, name}));
        }
        auto *song = store.context->insertNewObject<Song>("Song");
        song->setName(name);
        song->setSongPath(path);
        paths << path;
        songs.push_back(song);
    }
    ASSERT_TRUE(store.context->save());

    media::NowPlayingService service;
    foundation::Settings settings(dir.filePath("settings.json"));
    const services::SkinManager skins(settings, QStringLiteral(":/skins"), QStringLiteral(":/images"));
    MusicPlayerViewController player(settings, skins);
    player.setNowPlayingService(&service);
    QSignalSpy finished(&player.controller(), &PlaybackController::queueFinished);
    player.initWithArray(paths, songs, 0);
    // Going round, it would open the first file again and again and never end.
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 1; }, 15000)) << "the queue never ended";
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.currentSong(), 0);
    EXPECT_EQ(player.playingSong().title, "first");
    EXPECT_EQ(service.nowPlayingInfo().title, "first");
    EXPECT_EQ(service.playbackStatus(), "Stopped");
}

// The player of a file named like an MP3 that holds no audio fails while the queue moves on: the
// player skips it, plays the next file and never touches the failed player again.
TEST(MusicPlayerRealPlaybackTest, AnUndecodableFileInTheMiddleOfAQueueIsSkipped)
{
    testfiles::LibraryStore store;
    QTemporaryDir dir;
    QStringList paths;
    std::vector<Song *> songs;
    for (const QString name : {"first", "broken", "third"}) {
        const QString path = dir.filePath(name + ".mp3");
        if (name == "broken") {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(64 * 1024, '\x5a'));
        } else {
            ASSERT_TRUE(testsupport::Mp3Fixture::write(path, {0.5, name}));
        }
        auto *song = store.context->insertNewObject<Song>("Song");
        song->setName(name);
        song->setSongPath(path);
        paths << path;
        songs.push_back(song);
    }
    ASSERT_TRUE(store.context->save());

    const testsupport::LogCapture log;
    media::NowPlayingService service;
    foundation::Settings settings(dir.filePath("settings.json"));
    const services::SkinManager skins(settings, QStringLiteral(":/skins"), QStringLiteral(":/images"));
    MusicPlayerViewController player(settings, skins);
    player.setNowPlayingService(&service);
    player.initWithArray(paths, songs, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return player.currentSong() == 2; }, 20000))
        << "the queue never got past the undecodable file";
    EXPECT_EQ(player.playingSong().title, "third");
    EXPECT_TRUE(player.isPlaying());
    ASSERT_TRUE(testsupport::waitUntil([&] { return player.audioPlayer()->currentTime() > 0.1; }, 10000))
        << "the file after the broken one never sounded";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !player.isPlaying(); }, 15000)) << "the last song never ended";
    EXPECT_EQ(player.currentSong(), 2);
    // Only the broken file may fail: a good file after it once inherited the decoder's error and
    // the queue went round again until it happened to sound.
    const QStringList failures = log.lines().filter(QStringLiteral("Cannot play"));
    EXPECT_EQ(failures.size(), 1) << failures.join('\n').toStdString();
    EXPECT_EQ(failures.filter(QStringLiteral("broken.mp3")).size(), 1) << failures.join('\n').toStdString();
}

// Next and Previous in quick succession over a file that is not audio and a good one, as a user
// skipping through an album does: every failure logged is the text file's, with its own reason,
// and the good file, where the skipping stops, sounds. A good file after an unplayable one used to
// be passed over with the other's reason.
TEST(MusicPlayerRealPlaybackTest, RapidSkipsChargeEachFailureToItsOwnFile)
{
    QTemporaryDir dir;
    const QString notes = dir.filePath("notes.mp3");
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("This is a shopping list, not a song.\n");
    }
    const QString good = dir.filePath("good.mp3");
    ASSERT_TRUE(testsupport::Mp3Fixture::write(good, {3.0}));

    const testsupport::LogCapture log;
    foundation::Settings settings(dir.filePath("settings.json"));
    PlaybackController player(settings);
    player.initWithArray({notes, good}, {nullptr, nullptr}, 0);
    for (int step = 0; step < 40; ++step) {
        if (step % 3 == 2)
            player.backward();
        else
            player.forward();
        // Each step lets what the file player reported arrive, as a user's next click does.
        for (int i = 0; i < step % 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return player.currentSong() == 1 && player.audioPlayer()->currentTime() > 0.2; }, 15000))
        << "the good file never sounded";
    const QStringList failures = log.lines().filter(QStringLiteral("Cannot play"));
    EXPECT_TRUE(failures.filter(QStringLiteral("good.mp3")).isEmpty()) << failures.join('\n').toStdString();
}

} // namespace
