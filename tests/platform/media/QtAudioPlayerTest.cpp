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

// Real decoding on the default output (a null sink on a machine without sound): the position moves
// on and the end of the song is reported as a success, once.
TEST_F(QtAudioPlayerTest, PlaysARealFileToItsEnd)
{
    const QString path = writeSong(1.5);
    QtAudioPlayer player(QUrl::fromLocalFile(path));
    EXPECT_NEAR(player.duration(), Mp3Fixture::measuredSeconds(1.5), 0.05) << "known before the decoder opens the file";
    QSignalSpy finished(&player, &QtAudioPlayer::didFinishPlaying);
    QSignalSpy failed(&player, &QtAudioPlayer::failed);

    ASSERT_TRUE(player.play());
    EXPECT_TRUE(player.isPlaying()) << "playing from the call on";
    ASSERT_TRUE(testsupport::waitUntil([&] { return player.currentTime() > 0.2; }, 10000))
        << "the position never advanced: " << failed.value(0).value(0).toString().toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() > 0; }, 15000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(failed.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
}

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

} // namespace
