#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "media/PlaybackEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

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

    QUrl writeText(const QString &name)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Not a song, a shopping list.\n");
        return QUrl::fromLocalFile(file.fileName());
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

// Counts, from the thread that posted it, each element error that reached a pipeline's bus: the
// decoding library says so in its own log once the error has left the element, by then already
// handed to the engine's thread by the bus.
class PostedErrors {
public:
    PostedErrors()
    {
        gst_init(nullptr, nullptr);
        gst_debug_remove_log_function(gst_debug_log_default);
        gst_debug_add_log_function(&PostedErrors::log, this, nullptr);
        gst_debug_set_threshold_for_name("GST_ERROR_SYSTEM", GST_LEVEL_INFO);
    }
    ~PostedErrors()
    {
        gst_debug_unset_threshold_for_name("GST_ERROR_SYSTEM");
        gst_debug_remove_log_function_by_data(this);
        gst_debug_add_log_function(gst_debug_log_default, nullptr, nullptr);
    }
    PostedErrors(const PostedErrors &) = delete;
    PostedErrors &operator=(const PostedErrors &) = delete;

    // Blocks the calling thread, running no events, until `count` errors were posted.
    bool waitFor(int count, std::chrono::milliseconds bound)
    {
        std::unique_lock lock(mutex_);
        return posted_.wait_for(lock, bound, [&] { return count_ >= count; });
    }

private:
    static void log(GstDebugCategory *category, GstDebugLevel, const gchar *, const gchar *, gint, GObject *,
                    GstDebugMessage *message, gpointer data)
    {
        if (std::strcmp(gst_debug_category_get_name(category), "GST_ERROR_SYSTEM") != 0
            || !g_str_has_prefix(gst_debug_message_get(message), "posted error message"))
            return;
        auto *self = static_cast<PostedErrors *>(data);
        const std::lock_guard lock(self->mutex_);
        ++self->count_;
        self->posted_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable posted_;
    int count_ = 0;
};

// A new owner takes the pipeline over while it still holds the previous owner's file, whose error
// was posted before and waits in the engine's queue (the engine runs on the test's thread): that
// error is the previous owner's, and the new owner's good file plays. A good song after an
// unplayable one used to fail with the other's reason.
TEST_F(PlaybackEngineTest, AnErrorOfThePreviousOwnersFileIsThatOwnersAlone)
{
    PlaybackEngine engine;
    QSignalSpy failures(&engine, &PlaybackEngine::failed);
    QSignalSpy positions(&engine, &PlaybackEngine::positionChanged);
    const QUrl good = writeSong(2.0);
    PostedErrors posted;

    engine.announce(1);
    engine.takeOver(1);
    engine.open(1, writeText(QStringLiteral("notes.mp3")));
    engine.play(1);
    ASSERT_TRUE(posted.waitFor(1, std::chrono::seconds(10))) << "the text file was taken for a song";
    engine.announce(2);
    engine.takeOver(2);
    QCoreApplication::processEvents(); // the text file's error arrives now
    engine.open(2, good);
    engine.play(2);

    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return tokens(failures).contains(2) || (!positions.isEmpty() && positions.last().at(1).toLongLong() > 100); },
        10000))
        << "the good file never played";
    EXPECT_EQ(tokens(failures), QSet<int>{1}) << "the text file's error was told as the good file's";
    EXPECT_EQ(tokens(positions), QSet<int>{2});
}

} // namespace
