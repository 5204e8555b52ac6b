#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "media/QtAudioPlayer.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using media::QtAudioPlayer;
using testsupport::Mp3Fixture;
using testsupport::Mp3Spec;

class QtAudioPlayerTest : public ::testing::Test {
protected:
    QString writeSong(double seconds)
    {
        const QString path = dir.filePath(QStringLiteral("song-%1.mp3").arg(++count));
        EXPECT_TRUE(Mp3Fixture::write(path, {seconds}));
        return path;
    }

    QTemporaryDir dir;
    int count = 0;
};

TEST_F(QtAudioPlayerTest, AFileThatCannotBePlayedFailsLaterWithoutPlaying)
{
    const QString notAudio = dir.filePath(QStringLiteral("notes.mp3"));
    {
        QFile file(notAudio);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    for (const QString &path : {dir.filePath(QStringLiteral("gone.mp3")), notAudio}) {
        SCOPED_TRACE(path.toStdString());
        QtAudioPlayer player(QUrl::fromLocalFile(path));
        QSignalSpy failed(&player, &QtAudioPlayer::failed);
        player.play();
        EXPECT_TRUE(failed.isEmpty()) << "never from inside the call";
        ASSERT_TRUE(testsupport::waitUntil([&] { return !failed.isEmpty(); }, 10000));
        EXPECT_FALSE(player.isPlaying());
    }
}

TEST_F(QtAudioPlayerTest, ASeekBeforeTheFileIsOpenIsKeptUntilItIs)
{
    const QString path = writeSong(3.0);
    QtAudioPlayer player(QUrl::fromLocalFile(path));
    player.setCurrentTime(2.0);
    ASSERT_TRUE(player.play());
    EXPECT_NEAR(player.currentTime(), 2.0, 0.01);
    ASSERT_TRUE(testsupport::waitUntil([&] { return player.currentTime() > 2.2; }, 10000));
    EXPECT_LT(player.currentTime(), 3.5);
}

// The newest player takes the one decoding pipeline over: the older player's commands change
// nothing and it hears nothing more, while the newer one plays.
TEST_F(QtAudioPlayerTest, ANewerPlayerTakesThePipelineOverFromTheOlderOne)
{
    QtAudioPlayer older(QUrl::fromLocalFile(writeSong(3.0)));
    ASSERT_TRUE(older.play());
    ASSERT_TRUE(testsupport::waitUntil([&] { return older.currentTime() > 0.1; }, 10000));

    QtAudioPlayer newer(QUrl::fromLocalFile(writeSong(3.0)));
    EXPECT_FALSE(older.isCurrent());
    EXPECT_TRUE(newer.isCurrent());
    QSignalSpy olderPositions(&older, &QtAudioPlayer::positionChanged);
    QSignalSpy olderEnds(&older, &QtAudioPlayer::didFinishPlaying);
    EXPECT_FALSE(older.play()) << "taken over: it plays no more";
    older.setCurrentTime(2.5);
    newer.setCurrentTime(1.0);
    ASSERT_TRUE(newer.play());
    ASSERT_TRUE(testsupport::waitUntil([&] { return newer.currentTime() > 1.2; }, 10000));
    EXPECT_LT(newer.currentTime(), 2.4) << "the older player's seek did not reach the pipeline";
    EXPECT_TRUE(olderPositions.isEmpty());
    QSignalSpy newerEnd(&newer, &QtAudioPlayer::didFinishPlaying);
    ASSERT_TRUE(newerEnd.wait(10000));
    EXPECT_EQ(newerEnd.first().first().toBool(), true);
    EXPECT_TRUE(olderEnds.isEmpty());
}

// A seek asked of a new player before its file is open waits for that file: the previous player's
// file, still held by the pipeline, must not take it (the new file then started from 0).
TEST_F(QtAudioPlayerTest, ASeekOfANewPlayerBeforeItsFileIsOpenStartsItsOwnFileThere)
{
    QtAudioPlayer older(QUrl::fromLocalFile(writeSong(3.0)));
    ASSERT_TRUE(older.play());
    ASSERT_TRUE(testsupport::waitUntil([&] { return older.currentTime() > 0.1; }, 10000));

    QtAudioPlayer newer(QUrl::fromLocalFile(writeSong(3.0)));
    QSignalSpy positions(&newer, &QtAudioPlayer::positionChanged);
    newer.setCurrentTime(1.5);
    ASSERT_TRUE(newer.play());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !positions.isEmpty(); }, 10000));
    EXPECT_GE(positions.first().first().toDouble(), 1.4) << "the new file started from its beginning";
    ASSERT_TRUE(testsupport::waitUntil([&] { return newer.currentTime() > 1.7; }, 10000));
}

int openDescriptors()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

// Files of every kind a player cannot play, each failing in its own way: the pipeline that tried
// and let go of one gives back what it opened (each used to keep its message bus's two sockets,
// and a few hundred skips over such files ran the process out of descriptors).
TEST_F(QtAudioPlayerTest, FilesThatCannotBePlayedLeaveNoDescriptorsBehind)
{
    const QByteArray song = Mp3Fixture::audioFrames(1.0);
    const Mp3Spec tagged{0.0, QStringLiteral("Only a tag")};
    QByteArray lyingTag = Mp3Fixture::tagBytes(tagged);
    lyingTag[6] = 0x7f; // a size far past the file's end (syncsafe bytes 6 to 9)
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char &byte : noise)
        byte = static_cast<char>(random.bounded(256));
    const struct {
        const char *name;
        QByteArray bytes;
    } contents[] = {
        {"text.mp3", "Not a song, a shopping list.\n"},
        {"empty.mp3", {}},
        {"noise.mp3", noise},
        {"truncated.mp3", Mp3Fixture::tagBytes(tagged) + song.left(300)},
        {"tag-alone.mp3", Mp3Fixture::tagBytes(tagged)},
        {"lying-tag.mp3", lyingTag + song.left(2000)},
    };
    QStringList bad;
    for (const auto &content : contents) {
        QFile file(dir.filePath(QString::fromLatin1(content.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.bytes);
        bad << file.fileName();
    }
    bad << dir.filePath(QStringLiteral("deleted.mp3"));
    bad << dir.filePath(QStringLiteral("fifo.mp3"));
    ASSERT_EQ(mkfifo(QFile::encodeName(bad.back()).constData(), 0600), 0);

    // The players follow one another as the application's do: the next is made, then the last let go.
    std::unique_ptr<QtAudioPlayer> player;
    const auto playThrough = [&](const QString &path) {
        auto next = std::make_unique<QtAudioPlayer>(QUrl::fromLocalFile(path));
        player = std::move(next);
        QSignalSpy failed(player.get(), &QtAudioPlayer::failed);
        QSignalSpy ended(player.get(), &QtAudioPlayer::didFinishPlaying);
        player->play();
        return testsupport::waitUntil(
            [&] { return !failed.isEmpty() || !ended.isEmpty() || player->currentTime() > 0.05; }, 10000);
    };
    const QString good = writeSong(1.0);
    // Warm-up: the pipelines are built and the decoders' plugins loaded.
    for (const QString &path : bad)
        ASSERT_TRUE(playThrough(path)) << path.toStdString();
    ASSERT_TRUE(playThrough(good));
    const int before = openDescriptors();
    for (int round = 0; round < 5; ++round) {
        for (const QString &path : bad)
            ASSERT_TRUE(playThrough(path)) << path.toStdString();
        ASSERT_TRUE(playThrough(good));
    }
    const int after = openDescriptors();
    EXPECT_LE(after, before + 2) << "from " << before << " to " << after << " descriptors over "
                                 << 5 * bad.size() << " failed opens";
}

} // namespace
