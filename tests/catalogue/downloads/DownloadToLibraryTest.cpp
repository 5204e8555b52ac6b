/*
 * Runs the whole application against a local fake HTTP server to check that a finished download is
 * recorded in the library store, that the side menu counts running downloads, that a rescan and a
 * download's own import never record one file twice, and that a launch prunes leftover partial
 * files. Before each test the fixture resets the installation and the cache and serves a small
 * tagged MP3. Its helpers merge pending store changes before they read, so rows saved by
 * background imports are visible. Each test calls launch() and then polls with waitUntil until the
 * store or the scan coordinator reaches the state it expects.
 */
#include "catalogue/DownloadManager.h"
#include "catalogue/DownloadObject.h"
#include "catalogue/DownloadQueue.h"

#include "support/FakeHttpServer.h"
#include "support/LaunchFixture.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "library/ScanCoordinator.h"
#include "shell/FrostedMenuViewController.h"
#include "net/FileDownload.h"
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/Predicate.h"
#include "ui/SideMenuContainer.h"
#include "ui/TableView.h"
#include "ui/Window.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QThread>

#include <atomic>
#include <memory>

using testsupport::FakeResponse;
using testsupport::Mp3Fixture;

namespace {

class DownloadToLibraryTest : public LaunchFixture {
protected:
    // Each test starts from an empty music folder, store and download cache.
    void SetUp() override
    {
        freshInstallation();
        // The caches folder is emptied as well, so nothing cached by an earlier test carries over.
        QDir(foundation::Paths::cachesDirectory()).removeRecursively();
        songServer.route("/song.mp3",
                         FakeResponse::text(Mp3Fixture::tagBytes({.seconds = 3, .title = QString("Arrived")})
                                                + Mp3Fixture::audioFrames(3),
                                            "audio/mpeg"));
    }

    std::vector<store::ManagedObject *> songsAt(const QString &path)
    {
        store::ManagedObjectContext *context = delegate->managedObjectContext();
        // Merging first makes rows saved elsewhere, such as by a download's import, visible to
        // this fetch; a failed fetch reads as no rows.
        context->mergePendingChanges();
        return context->executeFetchRequest(store::FetchRequest("Song", store::Predicate::equal("songPath", path)))
            .value_or(std::vector<store::ManagedObject *>{});
    }

    // A file in the music folder the library has not seen: only a rescan records it.
    const QString stranger = musicFolder() + "/Stranger - Not Scanned.mp3";
    // Serves the song that the rescan tests download, "Arrived".
    testsupport::FakeHttpServer songServer;

    qint64 songCount()
    {
        store::ManagedObjectContext *context = delegate->managedObjectContext();
        context->mergePendingChanges();
        // A failed count gives -1, which never equals an expected total.
        return context->countForFetchRequest(store::FetchRequest("Song")).value_or(-1);
    }
};

TEST_F(DownloadToLibraryTest, AFinishedDownloadIsRecordedInTheLibraryUnderTheCatalogueTags)
{
    launch();
    testsupport::FakeHttpServer server;
    server.route("/song.mp3",
                 FakeResponse::text(Mp3Fixture::tagBytes({.seconds = 2, .title = QString("Site Title")})
                                        + Mp3Fixture::audioFrames(2),
                                    "audio/mpeg"));
    // These tags differ from the served file's own title, "Site Title", so the name check shows
    // which source the library used.
    TrackMetadata track;
    track.trackName = "Paper Moons";
    track.artist = "The Glass Harbour";
    track.album = "Northern Lights";
    track.year = "2014";
    track.track = "1";

    DownloadManager &downloads = *delegate->downloadManager();
    downloads.addDownload(server.url("/song.mp3").toString(), track, "Paper Moons - The Glass Harbour");
    const QString path = musicFolder() + "/Paper Moons - The Glass Harbour.mp3";
    // The file is named after the third argument plus .mp3, and the wait ends only once the store
    // holds exactly one row for that path.
    ASSERT_TRUE(testsupport::waitUntil([&] { return songsAt(path).size() == 1; }, 15000));
    EXPECT_TRUE(downloads.downloadObjects().front()->isFinished());
    EXPECT_EQ(songsAt(path).front()->valueForKey("name").toString(), "Paper Moons");
}

TEST_F(DownloadToLibraryTest, TheMenusDownloadsRowCountsTheRunningDownloads)
{
    settings().setBool("firstMessage", true);
    launch();
    auto *container = qobject_cast<ui::SideMenuContainer *>(delegate->window()->rootViewController());
    ASSERT_NE(container, nullptr);
    auto *menu = qobject_cast<FrostedMenuViewController *>(container->menuViewController());
    container->presentMenuViewController();
    const auto badge = [&]() -> QString {
        // The badge is the text of the accessory label on row 2 of section 0; a missing row or
        // label reads as an empty badge.
        ui::TableViewCell *row = menu->tableView()->cellForRowAtIndexPath({0, 2});
        auto *label = row ? qobject_cast<QLabel *>(row->accessoryView()) : nullptr;
        return label ? label->text() : QString();
    };
    EXPECT_EQ(badge(), "");

    testsupport::FakeHttpServer server;
    FakeResponse slow = FakeResponse::text(Mp3Fixture::audioFrames(2), "audio/mpeg");
    // The slow response never completes, so that download keeps running while the quick one
    // finishes and the badge drops from 2 to 1.
    slow.hang = true;
    server.route("/slow.mp3", slow);
    server.route("/quick.mp3", FakeResponse::text(Mp3Fixture::audioFrames(2), "audio/mpeg"));
    delegate->downloadManager()->addDownload(server.url("/slow.mp3").toString(), "Slow - One");
    delegate->downloadManager()->addDownload(server.url("/quick.mp3").toString(), "Quick - One");
    EXPECT_EQ(badge(), "2");
    EXPECT_TRUE(testsupport::waitUntil([&] { return badge() == "1"; }));
    delegate->downloadManager()->cancelAll();
    // The check follows cancelAll directly with no wait, so the badge must be cleared within that
    // call.
    EXPECT_EQ(badge(), "");
}

TEST_F(DownloadToLibraryTest, AFinishedDownloadIsRecordedAndTheRescanAfterItRecordsTheRestOfTheMusicFolder)
{
    launch();
    // Written after launch, so the stranger is on disk but stays out of the store until a rescan
    // finds it.
    ASSERT_TRUE(Mp3Fixture::write(stranger, {.seconds = 2, .title = QString("Stranger")}));
    ScanCoordinator &scans = delegate->scanCoordinator();
    const int scansBefore = scans.finishedCount();
    delegate->downloadManager()->addDownload(songServer.url("/song.mp3").toString(), "Arrived - Now");
    const QString path = musicFolder() + "/Arrived - Now.mp3";
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return songsAt(path).size() == 1 && songsAt(stranger).size() == 1 && !scans.isRunning(); }, 30000));
    EXPECT_EQ(scans.finishedCount() - scansBefore, 1) << "one rescan followed the download";
    EXPECT_EQ(songsAt(path).front()->valueForKey("name").toString(), "Arrived");
    EXPECT_EQ(songsAt(stranger).front()->valueForKey("name").toString(), "Stranger");
    EXPECT_EQ(songCount(), 2) << "nothing was recorded twice";
}

// The rescan lists the downloaded file while the file's own import waits for its turn, so both
// decide about the same file: it is recorded once, whichever of them comes first.
TEST_F(DownloadToLibraryTest, TheRescanAfterADownloadCrossesTheDownloadsImportAndRecordsNothingTwice)
{
    launch();
    ASSERT_TRUE(Mp3Fixture::write(stranger, {.seconds = 2, .title = QString("Stranger")}));
    // A scan under way holds its turn after its first batch (the stranger) until the download has
    // finished: the download's import then waits for that scan, whose next listing holds the
    // downloaded file, and the download's own rescan runs after it. Shared with the scan's thread,
    // which may outlive the test's locals.
    struct Hold {
        // Counts batches, so that only the first one blocks.
        std::atomic<int> batches = 0;
        std::atomic<bool> released = false;
        // Set only if the release came before the 20 second deadline, which shows the scan really
        // waited for the download.
        std::atomic<bool> heldUntilReleased = false;
    };
    // Held by a shared pointer captured by value, so the hook can still reach it if the scan
    // thread outlives this test.
    const auto hold = std::make_shared<Hold>();
    ScanCoordinator &scans = delegate->scanCoordinator();
    scans.setBatchHook([hold] {
        if (++hold->batches != 1)
            return;
        // The deadline stops a missing release from blocking the scan thread forever.
        const QDeadlineTimer deadline(20000);
        while (!hold->released && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        hold->heldUntilReleased = hold->released.load();
    });
    const int scansBefore = scans.finishedCount();
    // This call gets the scan going, and the next wait sees its first batch reach the hook.
    delegate->libraryScanner();
    const bool held = testsupport::waitUntil([&] { return hold->batches == 1; }, 30000);

    delegate->downloadManager()->addDownload(songServer.url("/song.mp3").toString(), "Arrived - Now");
    const DownloadObject &download = *delegate->downloadManager()->downloadObjects().back();
    const bool ended = testsupport::waitUntil([&] { return download.isFinished() || download.isFailed(); }, 15000);
    // Released before the assertions, so a failing one does not leave the scan thread spinning
    // until its deadline.
    hold->released = true;
    ASSERT_TRUE(held);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(download.isFinished()) << download.failureReason().toStdString();

    const QString path = musicFolder() + "/Arrived - Now.mp3";
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return songsAt(path).size() == 1 && songsAt(stranger).size() == 1 && !scans.isRunning(); }, 30000));
    // The hook is cleared so that no later scan runs it.
    scans.setBatchHook({});
    EXPECT_TRUE(hold->heldUntilReleased);
    // The two scans are the one held here and the rescan the download queued behind it.
    EXPECT_EQ(scans.finishedCount() - scansBefore, 2) << "the download's rescan ran after the scan under way";
    EXPECT_EQ(songsAt(path).size(), 1u);
    EXPECT_EQ(songCount(), 2) << "nothing was recorded twice";
}

TEST_F(DownloadToLibraryTest, TheLaunchPrunesOldAndSurplusPartialDownloads)
{
    const QString folder = net::FileDownload::temporaryDirectory();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Each file gets a size and a modification time that many seconds in the past, and the pruning
    // goes by both.
    const auto place = [&](const QString &name, qint64 size, qint64 ageSeconds) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    };
    place("eight-days.part", 100, 8 * 24 * 3600);
    place("recent.part", 600, 60);
    place("older.part", 600, 3600);
    // With a 1000 byte limit, the eight-day file goes by age and recent (600 bytes) fits; older
    // would bring the total to 1200, so it is removed.
    settings().setInteger(DownloadQueue::partialFilesLimitKey, 1000);
    launch();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"recent.part"});

    // Unless set, a gigabyte is kept.
    settings().remove(DownloadQueue::partialFilesLimitKey);
    // The 900 MB plus recent's 600 bytes stays under the default 1024 MB, so both files remain.
    place("big.part", 900LL * 1024 * 1024, 50);
    launch();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"big.part", "recent.part"}));
    // The newest are kept up to the limit; from the first that does not fit, the older ones go.
    place("bigger.part", 200LL * 1024 * 1024, 30);
    launch();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"bigger.part"});
    QDir(folder).removeRecursively();
}

} // namespace
