#include "support/LaunchFixture.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "shell/CoreDataStack.h"
#include "library/LibraryScanner.h"
#include "library/ScanCoordinator.h"

#include "foundation/Log.h"

#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/Predicate.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

class LibraryHandOffTest : public LaunchFixture {
protected:
    int songsAt(const QString &path)
    {
        const store::FetchRequest request("Song", store::Predicate::equal("songPath", path));
        return static_cast<int>(delegate->managedObjectContext()->countForFetchRequest(request).value_or(-1));
    }

    // Songs for three of a scan's batches in the music folder, each of an artist and album of its
    // own, so that every batch is full.
    static void writeThreeBatches()
    {
        for (qsizetype i = 0; i < 3 * LibraryScanner::filesPerSave; ++i) {
            const QString name = QString("Song %1").arg(i);
            ASSERT_TRUE(testsupport::Mp3Fixture::write(musicFolder() + "/" + name + ".mp3",
                                                       {.seconds = 1, .title = name, .artist = name, .album = name}));
        }
    }

    // Holds the scans after their first batch until they are asked to stop (for at most 20
    // seconds), and counts the batches.
    void holdAfterFirstBatch(ScanCoordinator &scans)
    {
        scans.setBatchHook([this, &scans] {
            if (++batches == 1) {
                const QDeadlineTimer deadline(20000);
                while (!scans.isStopping() && !deadline.hasExpired())
                    QThread::yieldCurrentThread();
                askedToStop = scans.isStopping();
            }
        });
    }

    std::atomic<int> batches = 0;
    std::atomic<bool> askedToStop = false;
};

TEST_F(LibraryHandOffTest, AHandedOverFileIsRecordedWhereItLies)
{
    launch();
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath("Handed Over.mp3");
    ASSERT_TRUE(testsupport::Mp3Fixture::write(path, {.seconds = 3, .title = "Handed", .artist = "Someone", .album = "Given"}));

    EXPECT_TRUE(application->handOverURL(QUrl::fromLocalFile(path)));
    EXPECT_TRUE(testsupport::waitUntil([&] { return songsAt(path) == 1; }, 10000));
    EXPECT_TRUE(QFile::exists(path)) << "the file stays where it was handed over";
    EXPECT_FALSE(QFile::exists(musicFolder() + "/Handed Over.mp3")) << "and is not copied into the music folder";
}

TEST_F(LibraryHandOffTest, TheLibraryScannerReturnsAtOnceAndRecordsTheMusicFolder)
{
    launch();
    const QString path = musicFolder() + "/Scanned.mp3";
    ASSERT_TRUE(testsupport::Mp3Fixture::write(path, {.seconds = 4, .title = "Scanned", .artist = "Someone", .album = "Found"}));

    // The scan is held at its first step until libraryScanner() has returned. A scan run before
    // returning would find it not returned (once the bound has passed).
    std::mutex mutex;
    std::condition_variable returnedChanged;
    bool returned = false;
    std::optional<bool> returnedBeforeTheScan;
    const auto previous = foundation::Log::setSink([&](const QString &line) {
        // The scan's first step logs the number of entries it found.
        bool isNumber = false;
        line.toInt(&isNumber);
        std::unique_lock lock(mutex);
        if (returnedBeforeTheScan || !isNumber)
            return;
        returnedChanged.wait_for(lock, std::chrono::seconds(10), [&] { return returned; });
        returnedBeforeTheScan = returned;
    });
    delegate->libraryScanner();
    {
        const std::lock_guard lock(mutex);
        returned = true;
    }
    returnedChanged.notify_all();
    EXPECT_TRUE(testsupport::waitUntil([&] { return songsAt(path) == 1; }, 10000));
    foundation::Log::setSink(previous);
    EXPECT_EQ(returnedBeforeTheScan, std::optional<bool>(true));
}

TEST_F(LibraryHandOffTest, QuittingStopsAScanAfterSavingWhatItRecorded)
{
    launch();
    const auto songsBefore = delegate->managedObjectContext()->countForFetchRequest(store::FetchRequest("Song"));
    ASSERT_TRUE(songsBefore);
    const qsizetype batch = LibraryScanner::filesPerSave;
    ASSERT_NO_FATAL_FAILURE(writeThreeBatches());
    // The scan is held after its first batch until it is asked to stop.
    ScanCoordinator &scans = delegate->scanCoordinator();
    holdAfterFirstBatch(scans);
    delegate->libraryScanner();
    const bool held = testsupport::waitUntil([&] { return batches == 1; }, 30000);
    // The quit, as the application's own; the scans (and the hook) go with the delegate after it.
    application->terminate();
    const bool scanning = scans.isRunning();
    quit();
    ASSERT_TRUE(held);
    EXPECT_FALSE(scanning) << "the scan ended with the application";
    EXPECT_EQ(batches, 1);
    CoreDataStack stack;
    const auto songs = stack.managedObjectContext()->countForFetchRequest(store::FetchRequest("Song"));
    EXPECT_EQ(songs, std::optional<qint64>(*songsBefore + batch)) << "the batch it handed over was saved";
}

// A delegate that goes without the application's quit (as a test's may) owns the scans: the scan
// stops, after saving what it handed over, before the store and the gate it uses go.
TEST_F(LibraryHandOffTest, ADelegateGoneWithoutTheQuitStopsItsScanAfterSavingWhatItRecorded)
{
    freshInstallation();
    launch();
    ASSERT_NO_FATAL_FAILURE(writeThreeBatches());
    holdAfterFirstBatch(delegate->scanCoordinator());
    delegate->libraryScanner();
    const bool held = testsupport::waitUntil([&] { return batches == 1; }, 30000);
    application->setDelegate(nullptr);
    delegate.reset();
    ASSERT_TRUE(held);
    EXPECT_TRUE(askedToStop) << "the delegate's end asked the held scan to stop";
    EXPECT_EQ(batches, 1) << "no batch is recorded once the stop is asked for";
    CoreDataStack stack;
    const auto songs = stack.managedObjectContext()->countForFetchRequest(store::FetchRequest("Song"));
    EXPECT_EQ(songs, std::optional<qint64>(LibraryScanner::filesPerSave)) << "the batch it handed over was saved";
}

} // namespace
