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

} // namespace
