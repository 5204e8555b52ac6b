#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "media/QtAudioPlayer.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using media::QtAudioPlayer;
using testsupport::Mp3Fixture;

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

} // namespace
