/*
 * Checks how CoreDataStack opens, saves and repairs the library store. The store file is created
 * only on the first read. A save with nothing new leaves the files untouched. A store that cannot
 * be opened is moved aside under a time-stamped name and replaced by an empty one, while a store
 * that cannot be made, or is locked, is reported once as unusable. The fixture sends log output
 * into a list so each test can count "Unresolved error" lines, and empties the documents directory
 * before and after every test so each starts with no store. The last two tests damage a store that
 * is in use and read it from a background context, using the stack's hooks to order the
 * replacement against a damage report that arrives late.
 */
#include "shell/CoreDataStack.h"

#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Song.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"

#include "store/FetchedResultsController.h"
#include "store/FetchedResultsControllerDelegate.h"
#include "store/ManagedObjectContext.h"
#include "store/ManagedObjectModel.h"
#include "store/PersistentStoreCoordinator.h"

#include "support/StoreDamage.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <future>
#include <utility>
#include <vector>

namespace {

class CoreDataStackTest : public ::testing::Test {
protected:
    // Old files are removed before the sink is installed. The previous sink is kept so TearDown
    // can put it back before the fixture, which the lambda captures, is destroyed.
    void SetUp() override
    {
        clearDocuments();
        previousSink = foundation::Log::setSink([this](const QString &line) { log << line; });
    }
    void TearDown() override
    {
        foundation::Log::setSink(previousSink);
        clearDocuments();
    }

    // removeRecursively deletes the directory together with every file in it, including the
    // store's "-wal" companion, so no test sees another's store.
    static void clearDocuments() { QDir(foundation::Paths::documentsDirectory()).removeRecursively(); }

    // Only plain files, sorted by name. Tests filter this list for copies that were set aside.
    static QStringList documents()
    {
        return QDir(foundation::Paths::documentsDirectory()).entryList(QDir::Files, QDir::Name);
    }

    // Parent folders are made first, because the first case writes into a documents directory that
    // clearDocuments has just removed. ASSERT_TRUE in a void helper returns only from the helper,
    // so the calling test records the failure and goes on.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A missing or unreadable file reads as an empty array, so comparisons need no separate
    // existence check.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Each call inserts a new artist and album besides the song, so N calls make N of each.
    // Nothing is saved here. For example, title "Kept" gives the path "/music/Kept.mp3".
    static Song *addSong(store::ManagedObjectContext *context, const QString &title)
    {
        auto *artist = context->insertNewObject<Artist>("Artist");
        artist->setName("Ann");
        auto *album = context->insertNewObject<Album>("Album");
        album->setName("Blue");
        artist->addAlbumsObject(album);
        auto *song = context->insertNewObject<Song>("Song");
        song->setName(title);
        song->setSongPath("/music/" + title + ".mp3");
        artist->addSongsObject(song);
        album->addSongsObject(song);
        return song;
    }

    // Songs whose albums' pictures span many pages, enough for the store to have a middle.
    static void fillWithPictures(store::ManagedObjectContext *context)
    {
        // Song i gets an album picture of 2000 + i bytes of one letter, cycling through the
        // alphabet: i = 27 gives 2027 bytes of 'b'. The 600 pictures add up to 1,379,700 bytes.
        for (int i = 0; i < 600; ++i) {
            Song *song = addSong(context, QStringLiteral("Song %1").arg(i));
            song->album()->setAlbumArt(QByteArray(2000 + i, char('a' + i % 26)));
        }
        ASSERT_TRUE(context->save());
    }

    // What a scan's context reads of what the main one has in memory: every page of the store.
    static void readEverything(CoreDataStack &stack)
    {
        // The fetched objects belong to the background context and go with it at return. value_or
        // turns a failed fetch into an empty loop. Touching albumArt makes each album's picture be
        // read, and the sorted song fetch reads the song table as well.
        auto background = stack.newBackgroundContext();
        for (store::ManagedObject *album :
             background->executeFetchRequest(store::FetchRequest("Album")).value_or(std::vector<store::ManagedObject *>{}))
            album->valueForKey("albumArt");
        background->executeFetchRequest(store::FetchRequest("Song", {}, {{"name", true}}));
    }

    // Every line written through foundation::Log during the test, in order.
    QStringList log;
    foundation::Log::Sink previousSink;
};

// A file's size together with its modification time. Equality compares both, so a rewrite that
// keeps the size still counts as a change.
struct FileState {
    qint64 size;
    QDateTime modified;
    bool operator==(const FileState &) const = default;
};

// A missing file gets size -1, which is never equal to the state of any existing file, even an
// empty one.
FileState stateOf(const QString &path)
{
    const QFileInfo info(path);
    return {info.exists() ? info.size() : -1, info.lastModified()};
}

} // namespace

TEST_F(CoreDataStackTest, TheStackOpensOnFirstReadAndGivesTheSameObjectsAfterwards)
{
    CoreDataStack stack;
    // The stack is constructed but not read yet, so no store file may exist.
    EXPECT_FALSE(QFile::exists(CoreDataStack::storePath())) << "nothing is opened before the first read";
    EXPECT_EQ(CoreDataStack::storePath(), foundation::Paths::documentsDirectory() + "/Melodrift.sqlite");

    store::ManagedObjectContext *context = stack.managedObjectContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(stack.managedObjectContext(), context);
    EXPECT_EQ(stack.persistentStoreCoordinator(), context->persistentStoreCoordinator());
    EXPECT_EQ(stack.managedObjectModel(), &context->managedObjectModel());
    EXPECT_EQ(stack.managedObjectModel()->name(), "Melodrift");
    EXPECT_EQ(stack.persistentStoreCoordinator()->storePath(), CoreDataStack::storePath());
    EXPECT_TRUE(QFile::exists(CoreDataStack::storePath()));
    EXPECT_EQ(context->countForFetchRequest(store::FetchRequest("Song")), 0);
    EXPECT_TRUE(log.isEmpty());
}

// Both the store and its write-ahead log are checked, since a save can touch either one.
TEST_F(CoreDataStackTest, SaveContextWritesOnlyWhenThereAreChangesAndTheyLastAcrossLaunches)
{
    {
        CoreDataStack stack;
        store::ManagedObjectContext *context = stack.managedObjectContext();
        addSong(context, "Kept");
        stack.saveContext();
        EXPECT_FALSE(context->hasChanges());

        const QString path = CoreDataStack::storePath();
        // The snapshots are taken after the first save. The two later saves have nothing to write,
        // so neither file's size or time may move.
        const FileState store = stateOf(path);
        const FileState wal = stateOf(path + "-wal");
        stack.saveContext();
        stack.saveContext();
        EXPECT_EQ(stateOf(path), store);
        EXPECT_EQ(stateOf(path + "-wal"), wal);
    }
    // A second stack, made after the first is destroyed, opens the same file, as the next launch
    // would.
    CoreDataStack nextLaunch;
    auto songs = nextLaunch.managedObjectContext()->executeFetchRequest(store::FetchRequest("Song"));
    ASSERT_TRUE(songs.has_value());
    ASSERT_EQ(songs->size(), 1u);
    auto *song = dynamic_cast<Song *>(songs->front());
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->name(), "Kept");
    EXPECT_EQ(song->album()->artist()->name(), "Ann");
}

// Each case spoils the store path in its own way before a fresh stack opens it. Every case must
// end in exactly one replacement, one log line and one copy set aside.
TEST_F(CoreDataStackTest, AStoreThatCannotBeOpenedIsKeptAsideAndReplaced)
{
    struct Case {
        const char *what;
        std::function<void(const QString &)> damage;
    };
    const Case cases[] = {
        {"garbage", [](const QString &path) {
             writeFile(path, QByteArray(8192, '\x5a'));
             writeFile(path + "-wal", "stale wal"); // junk that the engine itself drops
         }},
        {"a valid header over damaged pages", [](const QString &path) {
             {
                 CoreDataStack earlier;
                 addSong(earlier.managedObjectContext(), "Lost");
                 earlier.saveContext();
             }
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             const qint64 size = file.size();
             ASSERT_GT(size, 100);
             file.seek(100); // the header stays, every page after it is garbage
             file.write(QByteArray(size - 100, '\x5a'));
         }},
        {"another program's database", [](const QString &path) {
             QDir().mkpath(QFileInfo(path).path());
             sqlite3 *db = nullptr;
             sqlite3_open(path.toUtf8().constData(), &db);
             sqlite3_exec(db, "CREATE TABLE invoices (total REAL)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    // The fixture clears files and log only around the whole test, so each case does both itself.
    for (const Case &c : cases) {
        clearDocuments();
        log.clear();
        const QString path = CoreDataStack::storePath();
        c.damage(path);
        // The damaged bytes are read before opening, so the copy set aside can be compared with
        // them byte for byte.
        const QByteArray damaged = readFile(path);

        CoreDataStack stack;
        std::vector<CoreDataStack::Opening> openings;
        // Opening happens at the first managedObjectContext call, so the observer is installed
        // before it.
        stack.setOpeningObserver([&](CoreDataStack::Opening opening, const QString &) { openings.push_back(opening); });
        store::ManagedObjectContext *context = stack.managedObjectContext();
        EXPECT_EQ(openings, std::vector{CoreDataStack::Opening::Replaced}) << c.what;
        // The single log line must carry the error prefix, a ", {" part and the store's path.
        ASSERT_EQ(log.size(), 1) << c.what;
        EXPECT_TRUE(log[0].startsWith("Unresolved error Error ")) << c.what << ": " << log[0].toStdString();
        EXPECT_TRUE(log[0].contains(", {")) << c.what;
        EXPECT_TRUE(log[0].contains(path)) << c.what;

        // The old file is kept, whole, under a time-stamped name.
        QStringList aside = documents().filter(QRegularExpression("^Melodrift\\.sqlite\\.damaged-\\d{8}-\\d{6}-\\d{3}$"));
        // Exactly one copy may be set aside. On failure the message lists the whole directory.
        ASSERT_EQ(aside.size(), 1) << c.what << ": " << documents().join(", ").toStdString();
        const QString keptPath = foundation::Paths::documentsDirectory() + "/" + aside[0];
        EXPECT_EQ(readFile(keptPath), damaged) << c.what;
        // Only the first case wrote "stale wal". In the others there is no old log, and a missing
        // file reads as empty, so the check holds for them too.
        EXPECT_NE(readFile(path + "-wal"), QByteArray("stale wal")) << c.what << ": nothing old beside the new store";

        // A new, empty library that works.
        EXPECT_EQ(context->countForFetchRequest(store::FetchRequest("Song")), 0) << c.what;
        addSong(context, "After");
        stack.saveContext();
        // Saving into the new store adds no log line.
        EXPECT_EQ(log.size(), 1) << c.what;
        // This second stack opens the file while the first is still alive. It finds the one saved
        // song and logs nothing.
        CoreDataStack nextLaunch;
        EXPECT_EQ(nextLaunch.managedObjectContext()->countForFetchRequest(store::FetchRequest("Song")), 1) << c.what;
        EXPECT_EQ(log.size(), 1) << c.what << ": the next launch opens the new store without complaint";
    }
}

// Where no store can be made at all, the stack says so once and then stays quiet.
TEST_F(CoreDataStackTest, AStoreThatCannotBeMadeIsReportedOnceAndSavesStayQuiet)
{
    // A folder below a file: nothing can be created there, whoever runs the test.
    CoreDataStack stack("/proc/version/Documents/Melodrift.sqlite");
    // The reason text is recorded with each opening so the test can require that it is not empty.
    std::vector<std::pair<CoreDataStack::Opening, QString>> openings;
    stack.setOpeningObserver([&](CoreDataStack::Opening opening, const QString &reason) { openings.emplace_back(opening, reason); });
    store::ManagedObjectContext *context = stack.managedObjectContext();
    // Even with no usable store, a context is still handed out.
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].first, CoreDataStack::Opening::Unusable);
    EXPECT_FALSE(openings[0].second.isEmpty());
    EXPECT_FALSE(stack.isUsable());
    EXPECT_EQ(log.size(), 1);

    // Changes made in the unusable context are saved twice. Neither save logs again or announces
    // another opening.
    addSong(context, "Nowhere");
    stack.saveContext();
    stack.saveContext();
    EXPECT_EQ(log.size(), 1) << log.join('\n').toStdString();
    EXPECT_EQ(openings.size(), 1u);
}

// A store that another connection holds is whole: it stays where it is, untouched.
TEST_F(CoreDataStackTest, AStoreHeldByAnotherConnectionIsNeverSetAside)
{
    {
        CoreDataStack earlier;
        addSong(earlier.managedObjectContext(), "Kept");
        earlier.saveContext();
    }
    // A separate connection holds an exclusive transaction, so the stack cannot open the store.
    // The expected outcome is Unusable, not Replaced, and no file named "damaged" may appear.
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(CoreDataStack::storePath().toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    CoreDataStack stack;
    std::vector<CoreDataStack::Opening> openings;
    stack.setOpeningObserver([&](CoreDataStack::Opening opening, const QString &) { openings.push_back(opening); });
    stack.managedObjectContext();
    EXPECT_EQ(openings, std::vector{CoreDataStack::Opening::Unusable});
    EXPECT_TRUE(documents().filter("damaged").isEmpty()) << documents().join(", ").toStdString();
    // With the lock released, a new stack reads the song saved before.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    CoreDataStack nextLaunch;
    EXPECT_EQ(nextLaunch.managedObjectContext()->countForFetchRequest(store::FetchRequest("Song")), 1);
}

TEST_F(CoreDataStackTest, AFailedSaveIsLoggedRolledBackAndTheApplicationGoesOn)
{
    CoreDataStack stack;
    store::ManagedObjectContext *context = stack.managedObjectContext();
    {
        // A separate connection adds a trigger that aborts any insert into Song whose name is
        // 'boom', raising "disk says no".
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(CoreDataStack::storePath().toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE INSERT ON Song WHEN NEW.name = 'boom' "
                         "BEGIN SELECT RAISE(ABORT, 'disk says no'); END;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    addSong(context, "boom");
    stack.saveContext();
    ASSERT_EQ(log.size(), 1);
    // The logged error names SaveFailed and carries the trigger's message.
    EXPECT_TRUE(log[0].startsWith("Unresolved error Error SaveFailed: "));
    EXPECT_TRUE(log[0].contains("disk says no"));
    // The failed save is rolled back whole. The artist and album that addSong inserted alongside
    // the song are discarded too, so no Artist is counted.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(context->countForFetchRequest(store::FetchRequest("Artist")), 0);

    // After the rollback the context works normally: the next save logs nothing and leaves exactly
    // one song.
    addSong(context, "fine");
    stack.saveContext();
    EXPECT_EQ(log.size(), 1);
    EXPECT_EQ(context->countForFetchRequest(store::FetchRequest("Song")), 1);
}

TEST_F(CoreDataStackTest, ABackgroundContextsSaveReachesTheMainContextsLists)
{
    CoreDataStack stack;
    store::ManagedObjectContext *context = stack.managedObjectContext();
    // The controller lists songs sorted by name and is fetched empty before the worker starts. The
    // delegate keeps the names of inserted objects that have a new index path.
    store::FetchedResultsController songs(store::FetchRequest("Song", {}, {{"name", true}}), context);
    ASSERT_TRUE(songs.performFetch());
    struct Inserted : store::FetchedResultsControllerDelegate {
        void controllerDidChangeObject(store::FetchedResultsController &, store::ManagedObject *object,
                                       store::FetchedResultsChangeType type, std::optional<store::IndexPath>,
                                       std::optional<store::IndexPath> newIndexPath) override
        {
            if (type == store::FetchedResultsChangeType::Insert && newIndexPath)
                names << dynamic_cast<Song *>(object)->name();
        }
        QStringList names;
    } delegate;
    songs.setDelegate(&delegate);

    // The worker's answer is set after its save was announced: wait for both, in either order.
    enum class Save { Running, Saved, Failed };
    std::atomic<Save> save = Save::Running;
    // The background context is created, filled, saved and destroyed on a worker thread. The main
    // context only learns of the song through the stack passing the save on.
    QThreadPool::globalInstance()->start([&] {
        std::unique_ptr<store::ManagedObjectContext> background = stack.newBackgroundContext();
        addSong(background.get(), "From the scan");
        save = background->save() ? Save::Saved : Save::Failed;
    });
    // The insert must reach the main context's controller, and the worker's result must be
    // recorded as Saved.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate.names.isEmpty() && save != Save::Running; }));
    EXPECT_EQ(save, Save::Saved);
    EXPECT_EQ(delegate.names, QStringList{"From the scan"});
    EXPECT_EQ(songs.numberOfObjectsInSection(0), 1);
}

TEST_F(CoreDataStackTest, DamageMetWhileTheStoreIsInUseSetsItAsideOnceAndEmptiesIt)
{
    CoreDataStack stack;
    std::vector<CoreDataStack::Opening> openings;
    stack.setOpeningObserver([&](CoreDataStack::Opening opening, const QString &) { openings.push_back(opening); });
    std::atomic<int> stopsAsked = 0;
    // Counts how often the stack asks for writers to stop before replacing the store.
    stack.setBeforeReplacing([&] { ++stopsAsked; });
    store::ManagedObjectContext *context = stack.managedObjectContext();
    // The first check must finish before the store is filled and damaged, so the damage is met
    // only by the later read.
    ASSERT_TRUE(testsupport::waitUntil([&] { return stack.finishedCheckCount() == 1; }));
    fillWithPictures(context);
    ASSERT_EQ(openings, std::vector{CoreDataStack::Opening::Opened});
    ASSERT_TRUE(log.isEmpty());

    testsupport::damageTheMiddleOfStore(CoreDataStack::storePath(), 12);
    // A scan's context reads what the main one has in memory: it meets the damage.
    QThreadPool reader;
    // The reader runs on its own pool, so waitForDone waits for this read alone.
    reader.start([&stack] { readEverything(stack); });
    reader.waitForDone();
    ASSERT_TRUE(testsupport::waitUntil([&] { return openings.size() == 2; }, 15000));
    testsupport::waitUntil([] { return false; }, 300); // room for a second replacement, were one coming

    EXPECT_EQ(openings, (std::vector{CoreDataStack::Opening::Opened, CoreDataStack::Opening::Replaced}));
    // Writers were asked to stop exactly once, for the single replacement.
    EXPECT_EQ(stopsAsked, 1) << "the writers were stopped before";
    EXPECT_EQ(log.filter("Unresolved error").size(), 1) << log.join('\n').toStdString();
    EXPECT_EQ(documents().filter(QRegularExpression("^Melodrift\\.sqlite\\.damaged-\\d{8}-\\d{6}-\\d{3}$")).size(), 1)
        << documents().join(' ').toStdString();
    EXPECT_EQ(context->countForFetchRequest(store::FetchRequest("Song")), 0);
    // The new store passes an integrity check and accepts a save.
    EXPECT_TRUE(stack.persistentStoreCoordinator()->checkIntegrity({}, nullptr));
    addSong(context, "After");
    EXPECT_TRUE(context->save());
}

// A read that met the damage before the store was replaced, and whose report arrives only after,
// speaks of the store already set aside: the new one is neither set aside nor emptied again.
TEST_F(CoreDataStackTest, DamageReportedAfterItsStoreWasReplacedLeavesTheNewStoreAlone)
{
    {
        // This store is filled and damaged before the tested stack exists, so the check that stack
        // runs at opening finds the damage.
        CoreDataStack filling;
        fillWithPictures(filling.managedObjectContext());
    }
    testsupport::damageTheMiddleOfStore(CoreDataStack::storePath(), 12);

    // The check at opening finds the damage; the replacement waits until the reader has met it too,
    // and the reader's report waits until the replacement has been announced.
    std::promise<void> readerMetDamage;
    std::promise<void> replacementAnnounced;
    std::shared_future<void> announced = replacementAnnounced.get_future().share();
    std::atomic<bool> held = false;
    std::atomic<int> replacements = 0;
    CoreDataStack stack;
    std::vector<CoreDataStack::Opening> openings;
    stack.setOpeningObserver([&](CoreDataStack::Opening opening, const QString &) { openings.push_back(opening); });
    // The replacement is held for up to 30 seconds, until the reader reports it has met the
    // damage.
    stack.setBeforeReplacing([&, met = readerMetDamage.get_future().share()] {
        ++replacements;
        met.wait_for(std::chrono::seconds(30));
    });
    // Only the first damage report is held: it signals the replacement, then waits until the test
    // announces the replacement. Later reports pass straight through.
    stack.setDamageReportHook([&] {
        if (!held.exchange(true)) {
            readerMetDamage.set_value();
            announced.wait_for(std::chrono::seconds(30));
        }
    });
    store::ManagedObjectContext *context = stack.managedObjectContext();
    QThreadPool reader;
    reader.start([&stack] { readEverything(stack); });
    // Opened then Replaced must both be announced while the reader's report is still held.
    ASSERT_TRUE(testsupport::waitUntil([&] { return openings.size() == 2; }, 30000));
    ASSERT_TRUE(held) << "the reader met the damage of the first store";
    // The held report has not been weighed yet, so nothing it could cause has happened.
    EXPECT_EQ(stack.weighedReportCount(), 0);
    // Releasing the report lets it arrive after the store it describes was replaced.
    replacementAnnounced.set_value();
    reader.waitForDone();
    // A positive count shows the stack has weighed the late report.
    ASSERT_TRUE(testsupport::waitUntil([&] { return stack.weighedReportCount() > 0; }, 15000));
    QCoreApplication::sendPostedEvents(); // what a replacement for it would have announced

    EXPECT_EQ(openings, (std::vector{CoreDataStack::Opening::Opened, CoreDataStack::Opening::Replaced}));
    // The late report caused no second replacement, and the new store keeps what is saved into it.
    EXPECT_EQ(replacements, 1);
    EXPECT_EQ(log.filter("Unresolved error").size(), 1) << log.join('\n').toStdString();
    EXPECT_EQ(documents().filter(QRegularExpression("^Melodrift\\.sqlite\\.damaged-\\d{8}-\\d{6}-\\d{3}$")).size(), 1)
        << documents().join(' ').toStdString();
    EXPECT_EQ(context->countForFetchRequest(store::FetchRequest("Song")), 0);
    addSong(context, "After");
    ASSERT_TRUE(context->save());
    EXPECT_EQ(context->countForFetchRequest(store::FetchRequest("Song")), 1) << "what was saved after stays";
}
