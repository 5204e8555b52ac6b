/*
 * Runs whole-folder scans through ScanCoordinator and LibraryScanner against a test store, and
 * checks both what they record and how they behave alongside other work. Covered are the listing
 * they read, leftover staging copies of tag writes, merged scan requests, files arriving mid-scan,
 * single imports taking turns through the shared ImportGate, refused saves, unreadable or full
 * storage, stopping and process exit. The fixture points its own settings' installDirectory at a
 * temporary music folder. Each test writes fixtures there, asks for scans, waits for them to end,
 * then compares song paths, object counts and the scan's log lines.
 */
#include "HostileFiles.h"
#include "LibraryStore.h"
#include "TestFiles.h"
#include "foundation/Settings.h"
#include "library/ImportGate.h"
#include "library/ImportGate.h"
#include "library/LibraryImport.h"
#include "library/LibraryScanner.h"
#include "library/ScanCoordinator.h"
#include "library/TagFileWriter.h"
#include "store/FetchedResultsController.h"
#include "store/FetchedResultsControllerDelegate.h"
#include "support/LogCapture.h"
#include "support/OwnSettings.h"
#include "support/StoreFaults.h"
#include "support/Wait.h"

#include <QDeadlineTimer>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QThreadPool>
#include <QtConcurrent>

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <future>

using store::ManagedObject;
using store::Predicate;
using testfiles::Folder;
using testfiles::LibraryStore;
using testsupport::LogCapture;
using testsupport::Mp3Fixture;
using testsupport::Mp3Spec;

namespace {

// Each file a scan examines logs this line, so counting it tells how many files a scan looked at.
// Files already recorded as songs do not log it, so a rescan of an unchanged folder logs it only
// for entries that never became songs.
const QString importLine = QStringLiteral("Import..............................");

class LibraryScannerTest : public ::testing::Test {
protected:
    // The settings whose music folder the scans read.
    foundation::Settings &scanSettings() { return ownSettings.settings; }
    const foundation::Settings &scanSettings() const { return ownSettings.settings; }

    // Waits up to 30 seconds for any scan to be over before pointing the scan settings at this
    // test's folder. Tests that scan another folder set installDirectory themselves and set it
    // back here at their end.
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::waitUntil([&] { return !scans.isRunning(); }, 30000));
        scanSettings().setString("installDirectory", music.root());
    }

    // A test that fails midway can leave a scan running. Waiting here lets it end while the store
    // and folder still exist, and the test fails if that takes over 30 seconds.
    void TearDown() override
    {
        EXPECT_TRUE(testsupport::waitUntil([&] { return !scans.isRunning(); }, 30000));
    }

    // Starts a scan and waits until every scan has ended; answers how many scans ran.
    int scan(int requests = 1) { return scanInto(library, requests); }

    // Counts finished scans before and after. Each request builds a fresh LibraryScanner over a
    // new background context of the given store, and the coordinator may merge requests made while
    // a scan runs. The return is therefore the number of scans completed within 60 seconds, for
    // example 0 when a fault stops a scan before its end.
    int scanInto(const LibraryStore &store, int requests = 1)
    {
        const int before = scans.finishedCount();
        for (int i = 0; i < requests; ++i)
            LibraryScanner(scans, store.backgroundContext(), scanSettings()).checkDocumentsAndImport();
        EXPECT_TRUE(testsupport::waitUntil([&] { return !scans.isRunning(); }, 60000));
        return scans.finishedCount() - before;
    }

    // The tag writer is passed so that the listing can tell staging copies of writes under way,
    // which it keeps, from copies no write owns, which it deletes.
    QStringList contentPaths() const { return LibraryScanner::contentPaths(scanSettings(), tagWriter); }

    QStringList songPaths()
    {
        QStringList paths;
        // Fetching sorted by songPath lets the result be compared with a sorted list of expected
        // paths.
        for (ManagedObject *song : library.fetch("Song", {}, "songPath"))
            paths << song->valueForKey("songPath").toString();
        return paths;
    }

    QString musicPath(const QString &name) const { return music.root() + "/" + name; }

    testsupport::OwnSettings ownSettings;
    LibraryStore library;
    Folder music;
    // The scans share their import turns with the test's single imports, and spare the copies of
    // the test's tag writes. Last: a scan still running stops before the store and the folder go.
    ImportGate gate;
    TagFileWriter tagWriter;
    // Built from gate and tagWriter, both declared above it, so both are constructed before the
    // coordinator and outlive it.
    ScanCoordinator scans{gate, tagWriter};
};

// The track sets the length (track 2 lasts 4 seconds), so songs of one album differ. Album parity
// picks one of two artists, and album × 40 picks the cover hue. For example, album 3, track 2 is
// "Song 2" by "Artist 1" on "Album 3".
Mp3Spec albumSong(int album, int track)
{
    return {.seconds = 2.0 + track,
            .title = QString("Song %1").arg(track),
            .artist = QString("Artist %1").arg(album % 2),
            .album = QString("Album %1").arg(album),
            .track = static_cast<unsigned>(track),
            .coverImage = Mp3Fixture::solidImage(40, QColor::fromHsv(album * 40 % 360, 200, 200))};
}

// Files in albums of six by four artists, each with a cover of its album's own colour.
void writeAlbumsOfSix(Folder &folder, qsizetype count)
{
    // File i joins album i/6 and artist album mod 4, and lasts 1 to 2.25 seconds by i mod 6. For
    // example, i = 13 is "song 013.mp3" in Album 2 by Artist 2, lasting 1.25 seconds. It takes 19
    // files or more to reach Album 3 and so use all four artists, as expectEveryFileOnce assumes.
    for (qsizetype i = 0; i < count; ++i) {
        const int album = static_cast<int>(i / 6);
        folder.mp3(QString("song %1.mp3").arg(i, 3, 10, QChar('0')),
                   {.seconds = 1.0 + static_cast<double>(i % 6) * 0.25,
                    .title = QString("Title %1").arg(i),
                    .artist = QString("Artist %1").arg(album % 4),
                    .album = QString("Album %1").arg(album),
                    .coverImage = Mp3Fixture::solidImage(16, QColor::fromHsv(album * 37 % 360, 200, 200))});
    }
}

// Runs on the scan's thread after each batch it hands to the saver, for the hook's lifetime.
class AfterEachBatch {
public:
    // Installs the hook on the coordinator. The destructor clears it with an empty function, so a
    // hook that refers to a test's locals is not called after they are gone. Copying is deleted so
    // the hook is cleared exactly once.
    AfterEachBatch(ScanCoordinator &scans, std::function<void()> hook)
        : scans_(scans)
    {
        scans_.setBatchHook(std::move(hook));
    }
    ~AfterEachBatch() { scans_.setBatchHook({}); }
    AfterEachBatch(const AfterEachBatch &) = delete;
    AfterEachBatch &operator=(const AfterEachBatch &) = delete;

private:
    ScanCoordinator &scans_;
};

// Waits on the scan's thread (where no event loop runs) until the condition holds or the bound passes.
template <typename Condition>
bool holdUntil(Condition condition)
{
    // Spins with yields instead of waiting on events, capped at 20 seconds. The final check is
    // returned so the caller learns whether the condition held, not merely that time ran out.
    const QDeadlineTimer deadline(20000);
    while (!condition() && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    return condition();
}

} // namespace

TEST_F(LibraryScannerTest, aScanRemovesTheCopiesOfKilledTagWritesButNotOneUnderWay)
{
    const QString song = music.mp3("song.mp3", {.seconds = 1, .title = "Song", .artist = "A", .album = "B"});
    std::promise<QString> copied;
    std::promise<void> go;
    std::shared_future<void> goSignal = go.get_future().share();
    TagEdits edits;
    edits.set(TagField::Title, "Retitled");
    // The write runs on its own thread so that this thread can scan while the write is held.
    auto writing = std::async(std::launch::async, [&] {
        return tagWriter.write(song, edits, [&](TagFileWriter::Stage stage, const QString &copy) {
            // At the Tagged stage the write publishes its staging copy's path, then blocks until
            // go is set. Its copy therefore stays on disk, owned by a live write, for the whole
            // scan.
            if (stage == TagFileWriter::Stage::Tagged) {
                copied.set_value(copy);
                goSignal.wait();
            }
        });
    });
    // Returns once the write has reached Tagged. From here until go is set, the write cannot
    // finish.
    const QString underWay = copied.get_future().get();
    // Left by a write that was killed, after this one began (so this one's own clean-up missed it).
    const QString leftover = music.file(TagFileWriter::stagingPrefix + "99999-0123456789abcdef.mp3",
                                        testfiles::readBytes(song));

    EXPECT_EQ(scan(), 1);
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(underWay)) << "a write under way keeps its copy";
    EXPECT_EQ(songPaths(), QStringList{song}) << "neither copy is ever a song";

    // Releasing the write lets it finish and remove its own copy.
    go.set_value();
    EXPECT_TRUE(writing.get().ok());
    EXPECT_FALSE(QFileInfo::exists(underWay));
}

TEST_F(LibraryScannerTest, listingKeepsEveryExistingEntryWithoutEnteringFolders)
{
    music.file("a.mp3", "x");
    music.file(".hidden", "x");
    music.file("notes.txt", "x");
    QDir(music.root()).mkpath("Sub/inner.mp3");
    QFile::link("/nonexistent/target.mp3", music.path("dangling.mp3"));
    QFile::link(music.path("a.mp3"), music.path("link.mp3"));
    const QString leftover = music.file(TagFileWriter::stagingPrefix + "123-abc.mp3", "x"); // of a killed write

    // Only top-level entries appear. Sub is listed but its inner entry is not; the hidden file and
    // the text file stay; the link to an existing file stays, while the dangling link is dropped.
    QStringList paths = contentPaths();
    paths.sort();
    EXPECT_EQ(paths, (QStringList{musicPath(".hidden"), musicPath("Sub"), musicPath("a.mp3"), musicPath("link.mp3"),
                                  musicPath("notes.txt")}));
    EXPECT_FALSE(QFileInfo::exists(leftover)) << "the listing met a copy that no write owns, and removed it";

    // A missing folder, and no setting at all, each give an empty listing rather than a failure.
    scanSettings().setString("installDirectory", music.path("missing"));
    EXPECT_TRUE(contentPaths().isEmpty());
    scanSettings().remove("installDirectory");
    EXPECT_TRUE(contentPaths().isEmpty());
}

TEST_F(LibraryScannerTest, tenUntaggedFilesShareOneUnknownArtistAndAlbum)
{
    // Lengths of 2 to 11 seconds keep the ten untagged files apart. With the same placeholder
    // title, album and artist, only the duration stops them from being taken as copies.
    for (int i = 0; i < 10; ++i)
        music.mp3(QString("untagged %1.mp3").arg(i), {.seconds = 2.0 + i});
    LogCapture log;
    EXPECT_EQ(scan(), 1);

    EXPECT_EQ(log.lines().value(0), "10") << "the scan starts by logging the number of entries";
    EXPECT_EQ(log.lines().count(importLine), 10);
    const auto artists = library.fetch("Artist");
    ASSERT_EQ(artists.size(), 1u);
    EXPECT_EQ(artists[0]->valueForKey("name").toString(), "Unknown Artist");
    const auto albums = library.fetch("Album");
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0]->valueForKey("name").toString(), "Unknown Album");
    const auto songs = library.fetch("Song");
    ASSERT_EQ(songs.size(), 10u);
    QSet<QString> durations;
    for (ManagedObject *song : songs) {
        EXPECT_EQ(song->valueForKey("name").toString(), "Unknown Title");
        EXPECT_EQ(song->objectForKey("album"), albums[0]);
        durations.insert(song->valueForKey("duration").toString());
    }
    EXPECT_EQ(durations.size(), 10);
}

TEST_F(LibraryScannerTest, scanRecordsEachFileOnceAndLooksAgainAtWhatItLeftOut)
{
    for (int album = 0; album < 4; ++album)
        for (int track = 1; track <= 3; ++track)
            music.mp3(QString("%1-%2.mp3").arg(album).arg(track), albumSong(album, track));
    // Same tags and length as 0-1.mp3, so the import takes it as a copy of a recorded song.
    music.mp3("copy of 0-1.mp3", albumSong(0, 1));
    music.mp3("too short.mp3", {.seconds = 0.5, .title = "Blip"});
    QDir(music.root()).mkdir("Sub folder");
    // A file inside a subfolder is never recorded, since the listing does not enter folders.
    music.mp3("Sub folder/inside.mp3", albumSong(9, 1));

    EXPECT_EQ(scan(), 1);
    QStringList expected;
    for (int album = 0; album < 4; ++album)
        for (int track = 1; track <= 3; ++track)
            expected << musicPath(QString("%1-%2.mp3").arg(album).arg(track));
    expected.sort();
    EXPECT_EQ(songPaths(), expected);
    EXPECT_EQ(library.fetch("Artist").size(), 2u);
    EXPECT_EQ(library.fetch("Album").size(), 4u);

    LogCapture log;
    // Recorded files are skipped without logging. The three entries that did not become songs are
    // examined again, with one importLine each.
    EXPECT_EQ(scan(), 1);
    EXPECT_EQ(songPaths(), expected) << "nothing new, nothing recorded";
    EXPECT_EQ(log.lines().count(importLine), 3) << "the copy, the short file and the folder are looked at again";
}

TEST_F(LibraryScannerTest, copiesOneBatchAfterTheirOriginalsAreNeverRecordedTwice)
{
    // While a batch is recorded, the batch before it may still be saving; a copy of one of its
    // songs must still be seen as a copy. Several runs, each over a new store and folder, since
    // whether the earlier save has ended by then varies.
    const qsizetype batch = LibraryScanner::filesPerSave;
    // Seven batches: batches 0, 2 and 4 are originals copied forward, batches 1, 3 and 5 become
    // copies, and batch 6 stays as written.
    const qsizetype count = 7 * batch;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        // A fresh store and folder for each run, so every run starts with nothing recorded.
        LibraryStore store;
        Folder folder;
        scanSettings().setString("installDirectory", folder.root());
        for (qsizetype i = 0; i < count; ++i) {
            // Albums of eight, so most originals join an album that an earlier batch created.
            const int album = static_cast<int>(i / 8);
            folder.mp3(QString("song %1.mp3").arg(i),
                       {.seconds = 1.0 + static_cast<double>(i % 8) * 0.25,
                        .title = QString("Title %1").arg(i),
                        .artist = QString("Artist %1").arg(album % 3),
                        .album = QString("Album %1").arg(album),
                        .coverImage = Mp3Fixture::solidImage(24, QColor::fromHsv(album * 37 % 360, 200, 200))});
        }
        // The scan takes the files in listing order: each file of batches 1, 3 and 5 becomes a
        // byte-identical copy of the file one batch before it.
        const QStringList listing = contentPaths();
        ASSERT_EQ(listing.size(), count);
        qsizetype copies = 0;
        // Overwrites file original + batch with the bytes of file original, for every original in
        // an even batch. With a batch of B and 7B files, the originals are 0..B−1, 2B..3B−1 and
        // 4B..5B−1, giving 3B copies and leaving 4B songs to record.
        for (qsizetype original = 0; original + batch < count; ++original) {
            if ((original / batch) % 2 == 0) {
                ASSERT_TRUE(testfiles::writeBytes(listing[original + batch], testfiles::readBytes(listing[original])));
                ++copies;
            }
        }
        ASSERT_EQ(contentPaths(), listing)
            << "rewriting files in place keeps the listing order";

        // The second scan must neither add the copies nor record any original again.
        for (int scanRound = 0; scanRound < 2; ++scanRound) {
            scanInto(store);
            QSet<QString> songs;
            qsizetype recorded = 0;
            for (ManagedObject *song : store.fetch("Song")) {
                ++recorded;
                // A song is keyed by title, album and duration. As many keys as songs means that
                // no song was stored twice.
                songs.insert(song->valueForKey("name").toString() + "|"
                             + song->objectForKey("album")->valueForKey("name").toString() + "|"
                             + song->valueForKey("duration").toString());
            }
            EXPECT_EQ(recorded, count - copies) << "scan " << scanRound;
            EXPECT_EQ(songs.size(), recorded) << "scan " << scanRound << ": a song recorded twice";
        }
    }
    // Points scans back at the fixture's music folder, since this test moved the setting.
    scanSettings().setString("installDirectory", music.root());
}

TEST_F(LibraryScannerTest, scansAskedForWhileOneRunsMergeIntoOneMore)
{
    for (int album = 0; album < 6; ++album)
        for (int track = 1; track <= 4; ++track)
            music.mp3(QString("%1-%2.mp3").arg(album).arg(track), albumSong(album, track));
    // exchange lets only the first importLine, logged on the scan's thread, ask for more scans.
    // Later lines find it already true.
    std::atomic<bool> asked = false;
    LogCapture log([&](const QString &line) {
        // Asked from the scan's own thread while it records its first file: certainly during the scan.
        if (line == importLine && !asked.exchange(true)) {
            // Four requests made while a scan runs are merged into a single follow-up scan, so
            // scan() counts 2.
            for (int i = 0; i < 4; ++i)
                LibraryScanner(scans, library.backgroundContext(), scanSettings()).checkDocumentsAndImport();
        }
    });
    EXPECT_EQ(scan(), 2) << "the four scans asked for meanwhile become one more";
    const QStringList recorded = songPaths();
    EXPECT_EQ(recorded.size(), 24);
    EXPECT_EQ(QSet<QString>(recorded.begin(), recorded.end()).size(), 24);
    EXPECT_EQ(log.lines().count(importLine), 24) << "the second scan finds nothing new";
    EXPECT_EQ(log.lines().count("24"), 2) << "each scan logs the number of entries";
}

TEST_F(LibraryScannerTest, fileArrivingDuringAScanIsRecordedBeforeItEnds)
{
    for (int track = 1; track <= 5; ++track)
        music.mp3(QString("first-%1.mp3").arg(track), albumSong(1, track));
    std::atomic<bool> dropped = false;
    const QString latecomer = musicPath("latecomer.mp3");
    LogCapture log([&](const QString &line) {
        // The new file is written once, when the scan examines its first file. The checks require
        // that it is recorded before the scan ends.
        if (line == importLine && !dropped.exchange(true))
            Mp3Fixture::write(latecomer, albumSong(2, 1));
    });
    EXPECT_EQ(scan(), 1);
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(songPaths().contains(latecomer));
    EXPECT_EQ(songPaths().size(), 6);
}

namespace {

// Counts each content-change notice that the controller sends its delegate.
struct ChangeCounter : store::FetchedResultsControllerDelegate {
    void controllerDidChangeContent(store::FetchedResultsController &) override { ++rounds; }
    int rounds = 0;
};

} // namespace

TEST_F(LibraryScannerTest, listsOnTheMainContextSeeTheImportsWithoutFetchingAgain)
{
    // A controller over all songs on the main context, sorted by name in ascending order. The scan
    // saves from a background context, so a growing count shows that the main context takes in
    // those saves without performFetch being called again.
    store::FetchedResultsController songs(store::FetchRequest("Song", {}, {{"name", true}}), library.context.get());
    ChangeCounter counter;
    songs.setDelegate(&counter);
    ASSERT_TRUE(songs.performFetch());
    ASSERT_EQ(songs.numberOfObjectsInSection(0), 0);

    for (int track = 1; track <= 8; ++track)
        music.mp3(QString("%1.mp3").arg(track), albumSong(3, track));
    scan();
    EXPECT_TRUE(testsupport::waitUntil([&] { return songs.numberOfObjectsInSection(0) == 8; }));
    EXPECT_GE(counter.rounds, 1);
}

TEST_F(LibraryScannerTest, aFailedSaveLeavesOutOnlyThatFileAndTheScanGoesOn)
{
    for (int track = 1; track <= 4; ++track)
        music.mp3(QString("good-%1.mp3").arg(track), albumSong(4, track));
    music.mp3("poison.mp3", {.seconds = 3, .title = "Poison", .artist = "Poison Artist", .album = "Poison Album"});
    {
        // Another writer of the store file refuses this one song.
        sqlite3 *db = nullptr;
        // A second sqlite3 connection on the store file adds a trigger that aborts any Song insert
        // named Poison, so only that one file's save fails.
        ASSERT_EQ(sqlite3_open(library.path().toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TRIGGER refuse_poison BEFORE INSERT ON \"Song\" WHEN NEW.\"name\" = 'Poison' "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    LogCapture log;
    // The refused save costs one file: the four good songs remain, and the scan still finishes.
    EXPECT_EQ(scan(), 1);
    EXPECT_EQ(songPaths().size(), 4);
    EXPECT_TRUE(library.fetch("Artist", Predicate::equal("name", QString("Poison Artist"))).empty())
        << "the refused file's artist and album are rolled back with it";
    EXPECT_TRUE(library.fetch("Album", Predicate::equal("name", QString("Poison Album"))).empty());
    EXPECT_EQ(log.lines().filter("Whoops, couldn't save: ").size(), 1);

    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(library.path().toUtf8().constData(), &db), SQLITE_OK);
        // With the trigger gone nothing refuses the song, and since it was never recorded, the
        // next scan looks at it again.
        ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse_poison", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    EXPECT_EQ(scan(), 1);
    EXPECT_TRUE(songPaths().contains(musicPath("poison.mp3"))) << "a later scan records it";
}

TEST_F(LibraryScannerTest, brokenAndHostileFilesNeverStopTheScan)
{
    for (const auto &[name, bytes] : testfiles::hostileVariants())
        music.file(name, bytes);
    // A FIFO that no process writes to, and a link to /dev/zero, whose reads never reach an end,
    // must not keep the scan from finishing.
    ASSERT_EQ(mkfifo(music.path("pipe.mp3").toUtf8().constData(), 0600), 0);
    QDir(music.root()).mkdir("folder.mp3");
    QFile::link("/dev/zero", music.path("endless.mp3"));
    music.mp3("healthy.mp3", albumSong(5, 1));

    EXPECT_EQ(scan(), 1);
    const QStringList recorded = songPaths();
    EXPECT_TRUE(recorded.contains(musicPath("healthy.mp3")));
    EXPECT_EQ(QSet<QString>(recorded.begin(), recorded.end()).size(), recorded.size());
    // These entries can never be songs. The flipped and size-mismatch variants may or may not be
    // recorded, so for them only the soundness of what gets recorded is checked.
    for (const char *never : {"zero-length.mp3", "garbage.mp3", "pipe.mp3", "folder.mp3", "endless.mp3",
                              "only-a-tag-header.mp3"})
        EXPECT_FALSE(recorded.contains(musicPath(never))) << never;
    // Whatever was recorded must be whole: a duration other than 0:00, an album, and album art.
    for (ManagedObject *song : library.fetch("Song")) {
        EXPECT_NE(song->valueForKey("duration").toString(), "0:00");
        ASSERT_NE(song->objectForKey("album"), nullptr);
        EXPECT_FALSE(song->objectForKey("album")->valueForKey("albumArt").toByteArray().isEmpty());
    }
}

TEST_F(LibraryScannerTest, singleImportsDuringAScanGoBetweenItsBatchesAndEachFileIsRecordedOnce)
{
    const qsizetype count = 2 * LibraryScanner::filesPerSave + 12;
    for (qsizetype i = 0; i < count; ++i)
        music.mp3(QString("%1.mp3").arg(i), albumSong(static_cast<int>(6 + i / 12), static_cast<int>(i % 12 + 1)));
    // Files the scan records in its first batch, and files it reaches last.
    const QStringList listing = contentPaths();
    // Both ends of the listing: singles on files the scan has just batched and on files it has yet
    // to reach must each still end as one song.
    const QStringList singles = listing.mid(0, 4) + listing.mid(count - 4);
    QThreadPool singleThreads;
    // One thread per single, so all eight can wait at the gate at once instead of queuing in the
    // pool.
    singleThreads.setMaxThreadCount(static_cast<int>(singles.size()));
    QList<QFuture<void>> imports;
    int batches = 0;
    bool allWaiting = false;
    bool throughBeforeTheNextBatch = false;
    const AfterEachBatch hook(scans, [&] {
        if (++batches == 1) {
            // The scan holds the turn: the single imports start, and the scan goes on once every
            // one of them waits for its turn.
            for (const QString &path : singles) {
                // path is copied because the loop variable does not outlive the loop. library and
                // gate are fixture members that outlive the waits below.
                imports << QtConcurrent::run(&singleThreads, [&library = library, &gate = gate, path] {
                    LibraryImport(library.backgroundContext(), gate).preformFileImportWithFile(path);
                });
            }
            // If the singles do not all wait within 20 seconds, allWaiting records that, and the
            // scan goes on anyway.
            allWaiting = holdUntil([&] { return gate.singlesWaiting() == singles.size(); });
        } else if (batches == 2) {
            // By the second batch every single must have had its turn, so none is still waiting.
            throughBeforeTheNextBatch = gate.singlesWaiting() == 0;
        }
    });
    EXPECT_EQ(scan(), 1);
    // The singles may still be running after the scan ends, so each is awaited before songs are
    // counted.
    for (QFuture<void> &import : imports)
        import.waitForFinished();
    EXPECT_TRUE(allWaiting);
    EXPECT_TRUE(throughBeforeTheNextBatch) << "the waiting imports went between the scan's first two batches";
    const QStringList recorded = songPaths();
    EXPECT_EQ(recorded.size(), count);
    EXPECT_EQ(QSet<QString>(recorded.begin(), recorded.end()).size(), count);
}

TEST_F(LibraryScannerTest, aStoppedScanSavesTheBatchesItHandedOverAndTheNextScanCarriesOn)
{
    const qsizetype batch = LibraryScanner::filesPerSave;
    const qsizetype count = 5 * batch;
    // Each file of an artist and album of its own: no file waits for another batch, so every
    // batch holds as many files as a batch takes.
    for (qsizetype i = 0; i < count; ++i) {
        music.mp3(QString("%1.mp3").arg(i),
                  {.seconds = 1.0, .title = QString("Title %1").arg(i), .artist = QString("Artist %1").arg(i),
                   .album = QString("Album %1").arg(i), .coverImage = Mp3Fixture::solidImage(16, Qt::red)});
    }
    // Atomic because the hook updates them on the scan's thread while this thread reads them.
    std::atomic<int> batches = 0;
    std::atomic<bool> heldUntilStopped = false;
    {
        const AfterEachBatch hook(scans, [&] {
            // The second batch's hook does not return until a stop is asked for, so exactly two
            // batches are handed over.
            if (++batches == 2)
                heldUntilStopped = holdUntil([&] { return scans.isStopping(); });
        });
        LibraryScanner(scans, library.backgroundContext(), scanSettings()).checkDocumentsAndImport();
        // Waits for the hook to be entered a second time before stopping.
        ASSERT_TRUE(testsupport::waitUntil([&] { return batches == 2; }, 30000));
        // stop() must return only after the scan has ended, as the next check requires, even
        // though the scan is held in the hook until the stop is asked.
        scans.stop();
        EXPECT_FALSE(scans.isRunning()) << "stopping returns once the scan has ended";
    }
    EXPECT_TRUE(heldUntilStopped);
    EXPECT_EQ(batches, 2) << "no batch is recorded once the stop is asked for";
    EXPECT_EQ(songPaths().size(), 2 * batch) << "the batches handed to the saver are saved";
    for (ManagedObject *song : library.fetch("Song"))
        ASSERT_NE(song->objectForKey("album"), nullptr);

    LogCapture log;
    EXPECT_EQ(scan(), 1);
    EXPECT_EQ(log.lines().count(importLine), count - 2 * batch) << "the next scan carries on from what was saved";
    const QStringList recorded = songPaths();
    EXPECT_EQ(QSet<QString>(recorded.begin(), recorded.end()).size(), count);
}

TEST_F(LibraryScannerTest, aProcessEndingDuringAScanStopsTheScanRatherThanWaitingForItsEnd)
{
    const qsizetype batch = LibraryScanner::filesPerSave;
    for (qsizetype i = 0; i < 4 * batch; ++i) {
        const QString name = QString("Song %1").arg(i);
        music.mp3(name + ".mp3", {.seconds = 1.0, .title = name, .artist = name, .album = name});
    }
    // The process returns from main once its scan has handed over one batch; the scan is held
    // there until it is asked to stop, which only the end of the process asks.
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child gets a fresh temporary MELODRIFT_HOME of its own.
    environment.insert("MELODRIFT_HOME", home.path());
    process.setProcessEnvironment(environment);
    // The child is given the music folder and the store file, so its saves land in the store this
    // test then reads.
    process.start(QStringLiteral(MELODRIFT_SCAN_AT_EXIT), {music.root(), library.path()});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput().trimmed(), "ended");
    EXPECT_EQ(songPaths().size(), batch) << "the scan ended with the process, keeping the batch it had handed over";
}

TEST_F(LibraryScannerTest, aRenamedFileTakesItsSongAlongAndLaterScansKnowWhereItIs)
{
    for (int track = 1; track <= 3; ++track)
        music.mp3(QString("%1.mp3").arg(track), albumSong(10, track));
    scan();
    ASSERT_EQ(songPaths().size(), 3);
    // Answers the song recorded at a path, or an empty ObjectId when there are none or several.
    auto songAt = [&](const QString &name) {
        const auto found = library.fetch("Song", Predicate::equal("songPath", musicPath(name)));
        return found.size() == 1 ? found[0]->objectId() : store::ObjectId();
    };
    const store::ObjectId first = songAt("1.mp3");
    const store::ObjectId second = songAt("2.mp3");

    // One file renamed behind the library's back; another renamed and then handed over.
    ASSERT_TRUE(QFile::rename(musicPath("1.mp3"), musicPath("one, renamed.mp3")));
    ASSERT_TRUE(QFile::rename(musicPath("2.mp3"), musicPath("two, renamed.mp3")));
    // Only the second renamed file goes through a single import, which moves its song to the new
    // path before the scan.
    LibraryImport(*library.context, gate).preformFileImportWithFile(musicPath("two, renamed.mp3"));
    LogCapture log;
    scan();
    EXPECT_EQ(log.lines().count(importLine), 1) << "the scan knows where the handed-over file's song went";
    QStringList expected{musicPath("3.mp3"), musicPath("one, renamed.mp3"), musicPath("two, renamed.mp3")};
    expected.sort();
    EXPECT_EQ(songPaths(), expected);
    EXPECT_EQ(songAt("one, renamed.mp3"), first) << "the song moved rather than being recorded anew";
    EXPECT_EQ(songAt("two, renamed.mp3"), second);
    EXPECT_EQ(library.fetch("Album").size(), 1u);

    LogCapture again;
    scan();
    EXPECT_EQ(again.lines().count(importLine), 0) << "and the next scan knows the new paths";
}

TEST_F(LibraryScannerTest, laterScansFollowWhatOtherWritersChanged)
{
    for (int track = 1; track <= 3; ++track)
        music.mp3(QString("%1.mp3").arg(track), albumSong(7, track));
    scan();
    ASSERT_EQ(songPaths().size(), 3);

    // The tag editor's way: delete the song so that the next scan records the file again.
    const auto first = library.fetch("Song", Predicate::equal("songPath", musicPath("1.mp3")));
    ASSERT_EQ(first.size(), 1u);
    // Deleted and saved on the main context while no scan runs. The next scan must notice that the
    // song is gone.
    library.context->deleteObject(first[0]);
    store::Error error;
    ASSERT_TRUE(library.context->save(&error)) << error.description().toStdString() << " " << error.userInfoDescription().toStdString();
    // A file recorded by a single import meanwhile is known to the next scan.
    const QString handedOver = music.mp3("handed over.mp3", albumSong(8, 1));
    // A single import records this file in the meantime, so the scan must not look at it.
    LibraryImport(*library.context, gate).preformFileImportWithFile(handedOver);

    LogCapture log;
    scan();
    EXPECT_EQ(log.lines().count(importLine), 1) << "only the file whose song went is looked at";
    EXPECT_EQ(songPaths().size(), 4);
    EXPECT_TRUE(songPaths().contains(musicPath("1.mp3")));
}

namespace {

// Every file of the folder is a song of the store once, in albums of six by four artists.
void expectEveryFileOnce(LibraryStore &store, qsizetype count)
{
    QSet<QString> paths;
    QSet<QString> songs;
    const auto recorded = store.fetch("Song");
    for (ManagedObject *song : recorded) {
        paths.insert(song->valueForKey("songPath").toString());
        // Title and album name form the key, so two songs with the same key mean one song recorded
        // twice.
        songs.insert(song->valueForKey("name").toString() + "|"
                     + song->objectForKey("album")->valueForKey("name").toString());
    }
    EXPECT_EQ(qsizetype(recorded.size()), count);
    EXPECT_EQ(paths.size(), count) << "a file recorded twice";
    EXPECT_EQ(songs.size(), count) << "a song recorded twice";
    // Albums are ceil(count/6), computed as (count + 5) / 6, so 29 files give 5 albums. Four
    // artists hold only when there are at least four albums.
    EXPECT_EQ(qsizetype(store.fetch("Album").size()), (count + 5) / 6) << "an album recorded twice";
    EXPECT_EQ(store.fetch("Artist").size(), 4u) << "an artist recorded twice";
}

} // namespace

TEST_F(LibraryScannerTest, aScanWhoseStoreCannotBeReadHalfWayThroughABatchStopsAndTheNextRecordsEveryFileOnce)
{
    // install answers one shared injector. watch limits it to this run's store file, and watching
    // an empty path at the end turns it off.
    testsupport::StoreFaults &faults = testsupport::StoreFaults::install();
    const qsizetype batch = LibraryScanner::filesPerSave;
    const qsizetype count = 3 * batch;
    struct Case {
        const char *what;
        int readsToFail;
    };
    // With -1 reads fail until cleared; with 3 only a few reads fail and the scan may recover.
    // Only the first case must stop the scan.
    for (const Case &c : {Case{"until the scan ends", -1}, Case{"for a few reads", 3}}) {
        SCOPED_TRACE(c.what);
        LibraryStore store;
        Folder folder;
        faults.watch(store.path());
        scanSettings().setString("installDirectory", folder.root());
        writeAlbumsOfSix(folder, count);

        const int failedBefore = faults.failedReads();
        std::atomic<qsizetype> imports = 0;
        // Counting examined files, the fault starts at file batch + batch/2 + 1: with a batch of
        // 10, at the 16th file, halfway through the second batch.
        LogCapture log([&](const QString &line) {
            // In the middle of the second batch, with files of new albums after it.
            if (line == importLine && ++imports == batch + batch / 2 + 1)
                faults.failReads(c.readsToFail);
        });
        const int ended = scanInto(store);
        // Faults are cleared before the next scan, which must then record every file exactly once.
        faults.clear();
        EXPECT_GT(faults.failedReads(), failedBefore);
        const QStringList lines = log.lines();
        // Lines saying the scan stopped or a save failed. The first case must say this once, not
        // once per file.
        const QStringList told = lines.filter(QRegularExpression("scan stops|Whoops"));
        if (c.readsToFail < 0) {
            EXPECT_EQ(ended, 0) << "the scan did not run to its end";
            EXPECT_LT(lines.count(importLine), count) << "the scan stopped at the failure";
            EXPECT_EQ(told.size(), 1) << "said once:\n" << told.join('\n').toStdString();
        } else {
            EXPECT_LE(told.size(), 1) << told.join('\n').toStdString();
        }

        EXPECT_EQ(scanInto(store), 1);
        expectEveryFileOnce(store, count);
    }
    faults.watch({});
    scanSettings().setString("installDirectory", music.root());
}

TEST_F(LibraryScannerTest, aFullDiskStopsTheScanAtItsFirstFailedSaveSaidOnceAndTheNextScanRecordsTheRest)
{
    testsupport::StoreFaults &faults = testsupport::StoreFaults::install();
    const qsizetype batch = LibraryScanner::filesPerSave;
    const qsizetype count = 4 * batch + 5;
    LibraryStore store;
    Folder folder;
    faults.watch(store.path());
    scanSettings().setString("installDirectory", folder.root());
    writeAlbumsOfSix(folder, count);

    const int failedBefore = faults.failedWrites();
    int batches = 0;
    bool firstSaveStored = false;
    {
        // The first save goes through and every one after it meets the full disk: having handed
        // over its first batch, the scan waits here until that batch is in the store, then the
        // writes fail, so no later save can start before they do, whatever the scheduler does.
        const AfterEachBatch hook(scans, [&] {
            // Only the first batch's hook acts; later hooks return at once.
            if (++batches != 1)
                return;
            {
                // A separate background context polls until the first batch's songs are visible,
                // showing that the first save is complete before writes start to fail.
                const std::unique_ptr<store::ManagedObjectContext> reader = store.backgroundContext();
                firstSaveStored = holdUntil(
                    [&] { return reader->countForFetchRequest(store::FetchRequest("Song")).value_or(0) > 0; });
            }
            // From here on every write to the watched store fails, with the error that reports too
            // little free disk space.
            faults.failWrites(true);
        });
        LogCapture log;
        // A failed save ends the scan before it completes, so no finished scan is counted.
        EXPECT_EQ(scanInto(store), 0);
        EXPECT_TRUE(firstSaveStored);
        faults.clear();
        const QStringList whoops = log.lines().filter("Whoops, couldn't save: ");
        ASSERT_EQ(whoops.size(), 1) << whoops.join('\n').toStdString();
        EXPECT_TRUE(whoops[0].contains("There is not enough free disk space.")) << whoops[0].toStdString();
        EXPECT_GT(faults.failedWrites(), failedBefore);
        // The save that failed and at most the one handed over after it: none of the files is tried
        // again on its own, and no batch is recorded once the failure is known.
        EXPECT_LE(faults.failedWrites() - failedBefore, 4);
        EXPECT_LE(batches, 4);
    }
    // Some files are missing, but every song that was saved kept its album.
    EXPECT_LT(qsizetype(store.fetch("Song").size()), count);
    for (ManagedObject *song : store.fetch("Song"))
        ASSERT_NE(song->objectForKey("album"), nullptr);

    LogCapture log;
    // With writes allowed again, one complete scan records the rest without any failure line.
    EXPECT_EQ(scanInto(store), 1);
    EXPECT_TRUE(log.lines().filter("Whoops").isEmpty());
    expectEveryFileOnce(store, count);
    faults.watch({});
    scanSettings().setString("installDirectory", music.root());
}
