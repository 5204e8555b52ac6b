/*
 * Tests DownloadManager as a list view over a shared DownloadQueue, using a fake HTTP server and a
 * temporary home whose Music folder is the install directory. The fixture records each path the
 * queue reports through fileFinished and, for each rescanWanted, how many paths had been recorded
 * by then. TearDown destroys the manager before the queue and then requires FileDownload's
 * temporary directory to be empty, so every test must leave no partial body behind. The cases
 * cover name collisions, disk work off the main thread, keeping files inside the folder, refusing
 * bodies, size limits, the badge, deleting rows at each stage, resuming, tagging, and several
 * lists over one queue.
 */
#include "catalogue/DownloadManager.h"
#include "catalogue/DownloadObject.h"
#include "catalogue/DownloadProgressView.h"
#include "catalogue/DownloadQueue.h"

#include "library/TagReader.h"

#include "support/DiskCallRecorder.h"
#include "support/FakeHttpServer.h"
#include "support/Mp3Fixture.h"
#include "support/OwnSettings.h"
#include "support/Wait.h"

#include "foundation/Settings.h"
#include "services/SkinManager.h"
#include "net/FileDownload.h"
#include "ui/TabBarItem.h"
#include "ui/TableView.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using testsupport::FakeHttpServer;
using testsupport::FakeResponse;
using testsupport::Mp3Fixture;
using testsupport::waitUntil;

namespace {

QByteArray mp3Bytes(double seconds = 1.0)
{
    return Mp3Fixture::tagBytes({.seconds = seconds, .title = QString("Server Title"), .artist = QString("Server Artist")})
           + Mp3Fixture::audioFrames(seconds);
}

// Walks subfolders and includes hidden and system files, so leftovers with dotted names are
// counted too.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

class DownloadManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        musicFolder = home.filePath("Music");
        QDir().mkpath(musicFolder);
        settings().setString("installDirectory", musicFolder);
        // Each test starts with no size limit set; only the size-limit test sets one.
        settings().remove(DownloadObject::maximumSizeKey);
        server.route("/song.mp3", FakeResponse::text(mp3Bytes(), "audio/mpeg"));
        queue = std::make_unique<DownloadQueue>(settings());
        // The queue, not the manager, reports landed files and rescans, so these connections see
        // them whichever list added the download.
        QObject::connect(queue.get(), &DownloadQueue::fileFinished, [this](const QString &path) { recorded << path; });
        QObject::connect(queue.get(), &DownloadQueue::rescanWanted, [this] { rescansAfter << recorded.size(); });
        manager = std::make_unique<DownloadManager>(*queue, skins);
        manager->view()->resize(320, 568);
    }
    void TearDown() override
    {
        // The manager refers to the queue, so it is destroyed first.
        manager.reset();
        queue.reset();
        EXPECT_TRUE(filesUnder(net::FileDownload::temporaryDirectory()).isEmpty())
            << filesUnder(net::FileDownload::temporaryDirectory()).join(", ").toStdString();
    }

    foundation::Settings &settings() { return ownSettings.settings; }
    QString url(const QString &path) const { return server.url(path).toString(); }
    // Rows are indexed in the manager's list order, which shifts down by one when a row is
    // deleted.
    DownloadObject &row(int i) const { return *manager->downloadObjects().at(size_t(i)); }
    DownloadProgressView &rowView(int i) const { return *manager->myProgress(i); }
    // True when every row has either finished or failed, including when the list is empty.
    bool allEnded() const
    {
        for (const auto &download : manager->downloadObjects()) {
            if (!download->isFinished() && !download->isFailed())
                return false;
        }
        return true;
    }
    // The tab bar badge is the empty string when no download is running.
    QString badge() const { return ui::TabBarItem::of(manager.get())->badgeValue(); }

    QTemporaryDir home;
    testsupport::OwnSettings ownSettings;
    QString musicFolder;
    FakeHttpServer server;
    // The skin the rows are drawn in.
    const services::SkinManager skins{settings(), QStringLiteral(":/skins"), QStringLiteral(":/images")};
    std::unique_ptr<DownloadQueue> queue;
    std::unique_ptr<DownloadManager> manager;
    // The files handed to the library, in order.
    QStringList recorded;
    // For each rescan asked for, how many files had been handed to the library by then.
    QList<qsizetype> rescansAfter;
};

TEST_F(DownloadManagerTest, SameNameDownloadsGetTheNextFreeNameAndTitle)
{
    const char *titles[] = {"A - B", "A - B-1", "A - B-2"};
    const char *files[] = {"A - B.mp3", "A - B-1.mp3", "A - B-2.mp3"};
    // Each download ends before the next is added, so the collision is with files already landed:
    // the second becomes "-1" and the third "-2".
    for (int i = 0; i < 3; ++i) {
        manager->addDownload(url("/song.mp3"), "A - B");
        // The title is renamed as soon as the download is added, before any byte arrives.
        EXPECT_EQ(rowView(i).nameLabel()->text().toStdString(), titles[i]);
        ASSERT_TRUE(waitUntil([&] { return allEnded(); }));
        EXPECT_TRUE(row(i).isFinished()) << row(i).failureReason().toStdString();
        EXPECT_EQ(row(i).destinationPath(), musicFolder + "/" + files[i]);
    }
    EXPECT_EQ(QDir(musicFolder).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(recorded, (QStringList{musicFolder + "/A - B.mp3", musicFolder + "/A - B-1.mp3",
                                     musicFolder + "/A - B-2.mp3"}))
        << "each finished file goes to the library itself, once";
    EXPECT_EQ(rescansAfter, (QList<qsizetype>{1, 2, 3})) << "then one rescan follows each";
}

// What a download does with its files (removing a body an earlier transfer left at its place,
// keeping its part, landing the file) is for the other threads: the main thread, which adds it and
// shows it through to the end, waits on the disk for none of it.
TEST_F(DownloadManagerTest, ADownloadsFilesAreWrittenAndRemovedOffTheMainThread)
{
    // The recorder notes the disk calls made from here on, along with the thread that made each
    // one.
    const testsupport::DiskCallRecorder disk;
    manager->addDownload(url("/song.mp3"), "Off The Main Thread");
    ASSERT_TRUE(waitUntil([&] { return allEnded(); }));
    EXPECT_TRUE(row(0).isFinished()) << row(0).failureReason().toStdString();
    const QString kept = net::FileDownload::temporaryDirectory();
    const auto transfer = disk.callsUnder(kept);
    // At least one unlink in the transfer folder shows that the place for the body was cleared
    // before writing.
    EXPECT_TRUE(std::any_of(transfer.begin(), transfer.end(), [](const auto &call) { return call.call == "unlink"; }))
        << "the place of an earlier body was cleared";
    EXPECT_FALSE(disk.callsUnder(musicFolder).empty()) << "the file landed";
    // None of the recorded calls under either folder may come from the main thread.
    const QStringList onMainThread = disk.mainThreadCallsUnder(kept) + disk.mainThreadCallsUnder(musicFolder);
    EXPECT_TRUE(onMainThread.isEmpty()) << onMainThread.join("; ").toStdString();
}

TEST_F(DownloadManagerTest, TwoSameNameDownloadsStartedTogetherKeepBothFiles)
{
    server.route("/other.mp3", FakeResponse::text(mp3Bytes(2.0), "audio/mpeg"));
    // The two downloads are not awaited one by one, so they claim names while both are running;
    // their bodies differ (1 s and 2 s) so an overwrite would show.
    manager->addDownload(url("/song.mp3"), "Same - Name");
    manager->addDownload(url("/other.mp3"), "Same - Name");
    ASSERT_TRUE(waitUntil([&] { return allEnded(); }));
    ASSERT_TRUE(row(0).isFinished() && row(1).isFinished()) << row(1).failureReason().toStdString();
    EXPECT_NE(row(0).destinationPath(), row(1).destinationPath());
    QFile first(row(0).destinationPath());
    QFile second(row(1).destinationPath());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), mp3Bytes());
    EXPECT_EQ(second.readAll(), mp3Bytes(2.0));
}

TEST_F(DownloadManagerTest, HostileNamesNeverLeaveTheMusicFolder)
{
    // The names are a parent-folder path, an absolute path, one with an embedded NUL followed by a
    // slash, and one 300 characters long. Each must still land directly in the music folder.
    const QString names[] = {"../../escape - x", "/tmp/abs - y", QString("nul") + QChar(0) + "/x - z",
                             QString(300, QChar('L')) + " - w"};
    for (const QString &name : names)
        manager->addDownload(url("/song.mp3"), name);
    // Added last so that it is row 4.
    manager->addDownload(url("/song.mp3"), "..");
    ASSERT_TRUE(waitUntil([&] { return allEnded(); }));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(row(i).isFinished()) << row(i).failureReason().toStdString();
        EXPECT_EQ(QFileInfo(row(i).destinationPath()).absolutePath(), musicFolder);
    }
    EXPECT_TRUE(row(4).isFailed()) << "\"..\" is no file name";
    // Exactly the four landed files exist anywhere under home, so no name created a file outside
    // the music folder.
    EXPECT_EQ(filesUnder(home.path()).size(), 4) << filesUnder(home.path()).join(", ").toStdString();
}

TEST_F(DownloadManagerTest, BodiesThatAreNoMp3AreRefusedAndRemoved)
{
    // The cases are an HTML page, a body with no type, valid MP3 bytes declared as text/html, and
    // a 404 response, followed by two non-HTTP schemes.
    server.route("/error.html", FakeResponse::text("<html><body>Not found, sorry</body></html>", "text/html"));
    server.route("/typeless.bin", FakeResponse::text("plain words, no audio", ""));
    server.route("/declared.mp3", FakeResponse::text(mp3Bytes(), "text/html"));
    server.route("/missing.mp3", FakeResponse::text("gone", "text/plain", 404));
    for (const char *path : {"/error.html", "/typeless.bin", "/declared.mp3", "/missing.mp3"})
        manager->addDownload(url(path), QString("Bad %1").arg(path).replace('/', ' '));
    manager->addDownload("file:///etc/passwd", "Local - File");
    manager->addDownload("ftp://127.0.0.1/x.mp3", "Ftp - File");
    ASSERT_TRUE(waitUntil([&] { return allEnded(); }));
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(row(i).isFailed()) << i;
        EXPECT_EQ(rowView(i).pLab()->text().toStdString(), "download failed");
    }
    EXPECT_TRUE(filesUnder(musicFolder).isEmpty());
    EXPECT_TRUE(recorded.isEmpty()) << "a failed download records nothing";
    EXPECT_TRUE(rescansAfter.isEmpty()) << "and starts no rescan";
    // With none running, the badge is empty.
    EXPECT_EQ(badge(), "");
}

TEST_F(DownloadManagerTest, FilesOverTheSizeLimitAreRefused)
{
    // 1000 bytes is below the size of mp3Bytes(), so the plain route fails and its reason names
    // the limit.
    settings().setInteger(DownloadObject::maximumSizeKey, 1000);
    manager->addDownload(url("/song.mp3"), "Too - Big");
    FakeResponse unannounced = FakeResponse::text(mp3Bytes(), "audio/mpeg");
    // Sends the same body 512 bytes at a time, so the limit must also stop a body as it arrives;
    // for this route only the failure is checked.
    unannounced.chunkSize = 512;
    server.route("/chunked.mp3", unannounced);
    manager->addDownload(url("/chunked.mp3"), "Also - Big");
    ASSERT_TRUE(waitUntil([&] { return allEnded(); }));
    EXPECT_TRUE(row(0).isFailed());
    EXPECT_TRUE(row(0).failureReason().contains("limit")) << row(0).failureReason().toStdString();
    EXPECT_TRUE(row(1).isFailed());
    EXPECT_TRUE(filesUnder(musicFolder).isEmpty());
}

TEST_F(DownloadManagerTest, BadgeCountsTheRunningDownloads)
{
    FakeResponse slow = FakeResponse::text(mp3Bytes(3.0), "audio/mpeg");
    // The hung body keeps the first download running for the rest of the test.
    slow.hang = true;
    server.route("/slow.mp3", slow);
    manager->addDownload(url("/slow.mp3"), "Slow - One");
    manager->addDownload(url("/song.mp3"), "Quick - One");
    // The badge counts both downloads the moment they are added.
    EXPECT_EQ(badge(), "2");
    ASSERT_TRUE(waitUntil([&] { return row(1).isFinished(); }));
    EXPECT_EQ(badge(), "1");
    EXPECT_EQ(recorded.size(), 1);

    // Deleting the running row cancels it; it leaves no file anywhere and the badge follows.
    ui::TableView &table = *manager->tableView();
    // Index {section, row}: row 1 is the finished download, which cannot be edited.
    EXPECT_FALSE(manager->canEditRow(table, {0, 1})) << "a finished row stays";
    // Row 0 is the still-running slow download.
    manager->commitEditingStyle(table, ui::TableViewCellEditingStyle::Delete, {0, 0});
    ASSERT_EQ(manager->downloadObjects().size(), 1u);
    EXPECT_EQ(row(0).fileName(), "Quick - One");
    EXPECT_EQ(badge(), "");
    EXPECT_EQ(filesUnder(musicFolder), QStringList{musicFolder + "/Quick - One.mp3"});
}

TEST_F(DownloadManagerTest, DeletingTheSecondOfThreeRunningRowsRemovesThatRow)
{
    // Bodies that trickle in: the rows are deleted with part of the file received.
    FakeResponse slow = FakeResponse::text(mp3Bytes(20.0), "audio/mpeg");
    // 2000-byte chunks with 200 ms pauses make a 20-second body take many seconds, leaving time to
    // delete rows mid-transfer.
    slow.chunkSize = 2000;
    slow.chunkPauseMs = 200;
    server.route("/slow.mp3", slow);
    for (const char *name : {"One - A", "Two - B", "Three - C"})
        manager->addDownload(url("/slow.mp3"), name);
    ASSERT_TRUE(waitUntil([&] { return rowView(1).progress() > 0; }));
    ASSERT_FALSE(filesUnder(net::FileDownload::temporaryDirectory()).isEmpty()) << "part of the body is on disk";
    // The delete goes through a selected row and a Delete key press, the keyboard route rather
    // than commitEditingStyle.
    manager->tableView()->selectRowAtIndexPath({0, 1}, false, ui::TableViewScrollPosition::None);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(manager->tableView(), &del);
    ASSERT_EQ(manager->downloadObjects().size(), 2u);
    EXPECT_EQ(row(0).fileName(), "One - A");
    EXPECT_EQ(row(1).fileName(), "Three - C");
    EXPECT_FALSE(row(0).isFailed() || row(1).isFailed()) << "the others keep running";
    EXPECT_EQ(badge(), "2");
    EXPECT_EQ(manager->tableView()->numberOfRowsInSection(0), 2);

    // What a skin change does before the process ends.
    manager->cancelAll();
    EXPECT_TRUE(row(0).isFailed() && row(1).isFailed());
    EXPECT_EQ(badge(), "");
    // Cancelling the partial transfers lands no file.
    EXPECT_TRUE(filesUnder(musicFolder).isEmpty());
}

TEST_F(DownloadManagerTest, ADownloadThatBrokeOffGoesOnWhenTheSongIsDownloadedAgain)
{
    const QByteArray whole = mp3Bytes(10.0);
    bool cut = true;
    server.route("/flaky.mp3", [&](const testsupport::FakeRequest &) {
        FakeResponse answer = FakeResponse::text(whole, "audio/mpeg");
        // The ETag lets the second download resume the part the first one kept.
        answer.extraHeaders.append(qMakePair(QByteArray("ETag"), QByteArray("\"flaky-1\"")));
        if (cut)
            answer.closeAfterBytes = whole.size() / 2;
        return answer;
    });
    manager->addDownload(url("/flaky.mp3"), "Flaky - One");
    ASSERT_TRUE(waitUntil([&] { return allEnded(); }));
    ASSERT_TRUE(row(0).isFailed());
    EXPECT_TRUE(filesUnder(musicFolder).isEmpty());

    cut = false;
    manager->addDownload(url("/flaky.mp3"), "Flaky - One");
    ASSERT_TRUE(waitUntil([&] { return allEnded(); }));
    ASSERT_TRUE(row(1).isFinished()) << row(1).failureReason().toStdString();
    EXPECT_EQ(row(1).destinationPath(), musicFolder + "/Flaky - One.mp3");
    QFile file(row(1).destinationPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), whole);
    // The last request carried a Range header, so only the missing bytes were asked for.
    EXPECT_TRUE(server.requests().last().headers.value("range").startsWith("bytes="))
        << "only the rest was asked for";
    // The progress total is the whole file's length, not the length of the range sent.
    EXPECT_EQ(rowView(1).fileLength(), whole.size()) << "the total is the whole file's, not the rest's";
}

// A server that answers every range with a part, whatever If-Range says, and whose file was
// replaced by another of the same length served without a validator: the second download must not
// join the first file's start to the new file's rest.
TEST_F(DownloadManagerTest, AResumeFromACarelessServerWhoseFileChangedRecordsOnlyTheNewFile)
{
    // The two bodies differ only in their tag title and have the same length, so the length alone
    // cannot show that the file changed.
    const QByteArray before = Mp3Fixture::tagBytes({.seconds = 10.0, .title = QString("First Title")})
                              + Mp3Fixture::audioFrames(10.0);
    const QByteArray after = Mp3Fixture::tagBytes({.seconds = 10.0, .title = QString("Later Title")})
                             + Mp3Fixture::audioFrames(10.0);
    ASSERT_EQ(before.size(), after.size());
    ASSERT_NE(before, after);
    bool replaced = false;
    server.route("/careless.mp3", [&](const testsupport::FakeRequest &) {
        FakeResponse answer = FakeResponse::text(replaced ? after : before, "audio/mpeg");
        if (!replaced) {
            answer.extraHeaders.append(qMakePair(QByteArray("ETag"), QByteArray("\"A1\"")));
            // The first answer is cut at 36 % of the body. For example, a 10 000-byte body stops
            // after 3600 bytes.
            answer.closeAfterBytes = before.size() * 36 / 100;
        }
        return answer;
    });
    manager->addDownload(url("/careless.mp3"), "Careless - One");
    ASSERT_TRUE(waitUntil([&] { return allEnded(); }));
    ASSERT_TRUE(row(0).isFailed());

    // From here on the route serves the new bytes, with no ETag.
    replaced = true;
    manager->addDownload(url("/careless.mp3"), "Careless - One");
    ASSERT_TRUE(waitUntil([&] { return allEnded(); }));
    ASSERT_TRUE(row(1).isFinished()) << row(1).failureReason().toStdString();
    // Request 1 is the second download, which did ask for a range even though the server's file
    // had changed.
    EXPECT_TRUE(server.requests().at(1).headers.value("range").startsWith("bytes=")) << "a resume was asked for";
    ASSERT_EQ(recorded, QStringList{musicFolder + "/Careless - One.mp3"});
    QFile file(recorded.front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == after) << "the recorded file is the new one, byte for byte";
    EXPECT_EQ(TagReader(recorded.front()).title(), "Later Title");
}

TEST_F(DownloadManagerTest, ACatalogueTrackTagsTheFileBeforeItIsRecorded)
{
    TrackMetadata track;
    track.trackName = "Catalogue Title";
    track.artist = "Catalogue Artist";
    track.album = "Catalogue Album";
    track.genre = "Jazz";
    track.year = "2014";
    track.track = "3";
    track.albumArt = Mp3Fixture::coverBytes({.coverImage = Mp3Fixture::solidImage(8, Qt::red), .coverFormat = "PNG"});
    QString taggedTitleAtRecording;
    // The manager refers to the queue, so it goes before the queue is replaced. The new queue's
    // handler reads the tags at the moment the file is reported.
    manager.reset();
    queue = std::make_unique<DownloadQueue>(settings());
    QObject::connect(queue.get(), &DownloadQueue::fileFinished, [&](const QString &path) {
        recorded << path;
        if (path == row(0).destinationPath())
            taggedTitleAtRecording = TagReader(path).title();
    });
    manager = std::make_unique<DownloadManager>(*queue, skins);
    manager->addDownload(url("/song.mp3"), track, "Server Title - Server Artist");
    // nullopt means no track metadata, so no tagging.
    manager->addDownload(url("/song.mp3"), std::nullopt, "Untagged - One");
    ASSERT_TRUE(waitUntil([&] { return allEnded(); }));
    ASSERT_TRUE(row(0).isFinished()) << row(0).failureReason().toStdString();
    // The title read at the moment of recording proves that tagging finished before fileFinished
    // was sent.
    EXPECT_EQ(taggedTitleAtRecording, "Catalogue Title");

    TagReader tags(row(0).destinationPath());
    EXPECT_EQ(tags.title(), "Catalogue Title");
    EXPECT_EQ(tags.artist(), "Catalogue Artist");
    EXPECT_EQ(tags.album(), "Catalogue Album");
    EXPECT_EQ(tags.genre(), "Jazz");
    EXPECT_EQ(tags.year(), 2014u);
    EXPECT_EQ(tags.track(), 3u);
    EXPECT_EQ(tags.albumArt().value_or(QByteArray()), track.albumArt);
    EXPECT_TRUE(row(0).isTagged());

    EXPECT_EQ(TagReader(row(1).destinationPath()).title(), "Server Title") << "no track, no tagging";
    EXPECT_FALSE(row(1).isTagged());
}

TEST_F(DownloadManagerTest, DeletingAFailedRowRemovesWhatItKeptForAResume)
{
    const QByteArray whole = mp3Bytes(10.0);
    FakeResponse cut = FakeResponse::text(whole, "audio/mpeg");
    cut.extraHeaders.append(qMakePair(QByteArray("ETag"), QByteArray("\"cut-1\"")));
    // Half the body plus an ETag leaves a part kept for a resume after the failure.
    cut.closeAfterBytes = whole.size() / 2;
    server.route("/cut.mp3", cut);
    manager->addDownload(url("/cut.mp3"), "Cut - One");
    ASSERT_TRUE(waitUntil([&] { return allEnded(); }));
    ASSERT_TRUE(row(0).isFailed());
    ASSERT_FALSE(filesUnder(net::FileDownload::temporaryDirectory()).isEmpty()) << "kept for a resume";

    manager->commitEditingStyle(*manager->tableView(), ui::TableViewCellEditingStyle::Delete, {0, 0});
    EXPECT_TRUE(manager->downloadObjects().empty());
    // Deleting the failed row also removes the part it kept.
    EXPECT_TRUE(filesUnder(net::FileDownload::temporaryDirectory()).isEmpty())
        << filesUnder(net::FileDownload::temporaryDirectory()).join(", ").toStdString();
}

TEST_F(DownloadManagerTest, ARowDeletedWhileItsFileIsMovedInStaysAndItsFileIsRecorded)
{
    TrackMetadata track;
    track.trackName = "Tagged";
    manager->addDownload(url("/song.mp3"), track, "Moved - In");
    // Waits until the finisher has taken over, or already done, the file.
    ASSERT_TRUE(waitUntil([&] { return row(0).isFinishing() || row(0).isFinished(); }));
    const QString landing = row(0).destinationPath();
    // The main thread does not look at the finisher's answer until the file is in the music
    // folder: the delete comes while the file is being named.
    QDeadlineTimer deadline(5000);
    // Yielding does not run the event loop, so the finisher's report stays queued on the main
    // thread while this loop waits, up to 5 s, for the file to appear.
    while (!QFileInfo::exists(landing) && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    ASSERT_TRUE(QFileInfo::exists(landing));

    manager->commitEditingStyle(*manager->tableView(), ui::TableViewCellEditingStyle::Delete, {0, 0});
    // The row stays because its file has already landed.
    ASSERT_EQ(manager->downloadObjects().size(), 1u) << "a file that landed keeps its row";
    ASSERT_TRUE(waitUntil([&] { return allEnded(); }));
    EXPECT_TRUE(row(0).isFinished()) << row(0).failureReason().toStdString();
    // The landed file is recorded once, despite the delete.
    EXPECT_EQ(recorded, QStringList{landing});
    EXPECT_EQ(badge(), "");
}

TEST_F(DownloadManagerTest, RowsDeletedWhileTheirFilesAreCheckedOrTaggedLeaveNoUnrecordedFile)
{
    TrackMetadata track;
    track.trackName = "Tagged";
    track.albumArt = Mp3Fixture::coverBytes({.coverImage = Mp3Fixture::solidImage(64, Qt::blue), .coverFormat = "PNG"});
    // A 30-second body with cover art gives each finisher more work, widening the window in which
    // a delete can reach it.
    server.route("/long.mp3", FakeResponse::text(mp3Bytes(30.0), "audio/mpeg"));
    for (int i = 0; i < 6; ++i)
        manager->addDownload(url("/long.mp3"), track, QString("Song %1 - Artist").arg(i));
    QSet<QString> deleted;
    // Deletes each row the first time it is seen finishing, one per poll, and returns false so
    // that the next poll rescans the shifted indices. The wait ends once every remaining row has
    // ended and deleted plus remaining rows account for all six.
    ASSERT_TRUE(waitUntil([&] {
        for (int i = 0; i < int(manager->downloadObjects().size()); ++i) {
            const DownloadObject &download = row(i);
            const QString name = download.fileName();
            if (download.isFinishing() && !deleted.contains(name)) {
                deleted.insert(name);
                manager->commitEditingStyle(*manager->tableView(), ui::TableViewCellEditingStyle::Delete, {0, i});
                return false;
            }
        }
        return allEnded() && deleted.size() + int(manager->downloadObjects().size()) >= 6;
    }, 15000));
    // The row of a file being checked or tagged reports its cancel at once and leaves the list,
    // while its finisher goes on in the background until it finds the cancel and removes the file
    // it was working on (a tagged copy beside it, too). Every finisher has ended once the
    // background queue is idle; its report, if any, is then waiting on the main thread.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(15000));
    // Delivers the finishers' queued reports before the folder is inspected.
    QCoreApplication::sendPostedEvents();

    // Whatever the timing: a row that went left nothing in the music folder; a row that stayed
    // has its file there, recorded.
    QStringList inFolder = QDir(musicFolder).entryList(QDir::Files);
    for (QString &file : inFolder)
        file = musicFolder + "/" + file;
    inFolder.sort();
    QStringList recordedSorted = recorded;
    recordedSorted.sort();
    EXPECT_EQ(inFolder, recordedSorted);
    for (const auto &download : manager->downloadObjects())
        EXPECT_TRUE(download->isFinished()) << download->failureReason().toStdString();
    EXPECT_EQ(int(manager->downloadObjects().size()), inFolder.size());
}

TEST_F(DownloadManagerTest, AnyNumberOfListsShowOneQueue)
{
    FakeResponse slow = FakeResponse::text(mp3Bytes(3.0), "audio/mpeg");
    slow.hang = true;
    server.route("/slow.mp3", slow);
    manager->addDownload(url("/song.mp3"), "Done - One");
    ASSERT_TRUE(waitUntil([&] { return allEnded(); }));
    // Rows added straight to the queue show up in the manager's list.
    queue->addDownload(url("/slow.mp3"), std::nullopt, "Slow - Two", 44, 320);
    // This test sets no route for this path, so the download fails and becomes row 2.
    queue->addDownload(url("/missing.mp3"), std::nullopt, "Missing - Three", 44, 320);
    ASSERT_TRUE(waitUntil([&] { return row(2).isFailed(); }));

    // A list made later shows every row in the state it has reached.
    DownloadManager second(*queue, skins);
    second.view()->resize(768, 600);
    EXPECT_EQ(second.tableView()->numberOfRowsInSection(0), 3);
    // A finished row's view has no status label.
    EXPECT_EQ(second.myProgress(0)->pLab(), nullptr) << "finished look";
    EXPECT_EQ(second.myProgress(1)->pLab()->text().toStdString(), "Download Starting");
    EXPECT_EQ(second.myProgress(2)->pLab()->text().toStdString(), "download failed");
    // Only the hung download counts as running.
    EXPECT_EQ(ui::TabBarItem::of(&second)->badgeValue(), "1");
    EXPECT_NE(second.myProgress(1), manager->myProgress(1)) << "each list has row views of its own";

    // A delete in one list is a delete in all of them.
    second.commitEditingStyle(*second.tableView(), ui::TableViewCellEditingStyle::Delete, {0, 1});
    EXPECT_EQ(manager->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(badge(), "");
    EXPECT_EQ(ui::TabBarItem::of(&second)->badgeValue(), "");
    // The failed download moves up from row 2 to row 1 in the first list.
    EXPECT_EQ(manager->myProgress(1)->pLab()->text().toStdString(), "download failed");
}

} // namespace
