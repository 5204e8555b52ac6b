#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "media/PlaybackEngine.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using media::PlaybackEngine;

class PlaybackEngineTest : public ::testing::Test {
protected:
    QUrl writeSong(double seconds)
    {
        const QString path = dir.filePath(QStringLiteral("song-%1.mp3").arg(++count));
        EXPECT_TRUE(testsupport::Mp3Fixture::write(path, {seconds}));
        return QUrl::fromLocalFile(path);
    }

    static QSet<int> tokens(const QSignalSpy &spy)
    {
        QSet<int> found;
        for (const QList<QVariant> &arguments : spy)
            found << arguments.first().toInt();
        return found;
    }

    QTemporaryDir dir;
    int count = 0;
};

// Rapid skips queue one owner after another: an owner already replaced by a newer one that was
// announced opens and starts nothing (each would have opened its file for nothing, one after the
// other, before the newest could start), while the newest plays. The engine runs on the test's thread here, so the commands run in order.
TEST_F(PlaybackEngineTest, CommandsOfAnOwnerAlreadyReplacedOpenNothing)
{
    PlaybackEngine engine;
    QSignalSpy durations(&engine, &PlaybackEngine::durationChanged);
    QSignalSpy positions(&engine, &PlaybackEngine::positionChanged);
    QSignalSpy failures(&engine, &PlaybackEngine::failed);

    for (int token = 1; token <= 3; ++token)
        engine.announce(token);
    // The replaced owners' files are gone: had they been opened, each would have been reported.
    for (int token = 1; token <= 2; ++token) {
        engine.takeOver(token);
        engine.open(token, QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone-%1.mp3").arg(token))));
        engine.play(token);
    }
    engine.takeOver(3);
    engine.open(3, writeSong(2.0));
    engine.play(3);

    ASSERT_TRUE(testsupport::waitUntil([&] { return !positions.isEmpty() && positions.last().at(1).toLongLong() > 100; },
                                       10000))
        << "the newest owner never played";
    EXPECT_FALSE(durations.isEmpty());
    EXPECT_EQ(tokens(durations), QSet<int>{3});
    EXPECT_EQ(tokens(positions), QSet<int>{3});
    EXPECT_TRUE(failures.isEmpty());
}

} // namespace
