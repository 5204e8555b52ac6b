/*
 * Damages a filled store on purpose and checks what the coordinator does about it. The fixture
 * saves 60 authors and 600 books with covers, then closes the store. It overwrites from the
 * page-aligned middle towards the end with up to 256 KiB of seeded random bytes, then reopens the
 * store. One test expects the integrity check to answer NotAStore with a reason, while the damage
 * handler hears only from reads that meet the damage. The other test replaces the damaged store,
 * keeping a copy, and follows a live list, a stale private context and the main context onto the
 * new, empty store.
 */
#include "StoreFixture.h"

#include "store/FetchedResultsController.h"
#include "store/FetchedResultsControllerDelegate.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <mutex>
#include <stop_token>

using store::Error;
using store::FetchedResultsController;
using store::FetchRequest;
using store::ManagedObject;
using store::ManagedObjectContext;

namespace {

// Ten books per author gives 60 authors; the list test expects all 600 rows.
constexpr int kBooks = 600;

// Counts the rounds of changes a list is told of.
class Rounds : public store::FetchedResultsControllerDelegate {
public:
    void controllerWillChangeContent(FetchedResultsController &) override {}
    void controllerDidChangeObject(FetchedResultsController &, ManagedObject *, store::FetchedResultsChangeType,
                                   std::optional<store::IndexPath>, std::optional<store::IndexPath>) override
    {
    }
    // Only the end of a round is counted, so count is a number of rounds, not of objects.
    void controllerDidChangeContent(FetchedResultsController &) override { ++count; }
    int count = 0;
};

class DamagedStoreTest : public storetest::StoreTest {
protected:
    // A store of some size: authors, and books with covers that take pages of their own.
    void fill()
    {
        for (int a = 0; a < kBooks / 10; ++a) {
            ManagedObject *writer = author(QStringLiteral("Author %1").arg(a), 1900 + a);
            for (int b = 0; b < 10; ++b) {
                ManagedObject *object = book(QStringLiteral("Book %1-%2").arg(a).arg(b), writer, b);
                // Cover sizes run from 3000 bytes for b = 0 to 3333 for b = 9 (3000 + 37 × 9),
                // each cover filled with a single letter.
                object->setValueForKey(QByteArray(3000 + 37 * b, char('a' + b)), "cover");
            }
        }
        ASSERT_TRUE(context->save());
    }

    // Closes the store (its WAL goes into the file) and writes junk over pages in its middle, the
    // first page and the table list untouched.
    void damageTheMiddle()
    {
        // The context goes first, then the coordinator; the check after this expects no -wal file,
        // so every write is already in the main file that the junk lands on.
        context.reset();
        coordinator.reset();
        ASSERT_FALSE(QFileInfo::exists(path + "-wal"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 pageSize = store::PersistentStoreCoordinator::kNewStorePageSize;
        ASSERT_GE(file.size(), 12 * pageSize) << "the store is too small to have a middle";
        // Integer division rounds the midpoint down to a page start: with 4096-byte pages, a 1 000
        // 000-byte file gives 500 000 / 4096 = 122, so the junk starts at 122 × 4096 = 499 712.
        const qint64 at = file.size() / 2 / pageSize * pageSize;
        QByteArray junk(256 * 1024, Qt::Uninitialized);
        // A fixed seed makes the same junk on every run.
        QRandomGenerator generator(20);
        for (char &byte : junk)
            byte = char(generator.generate());
        ASSERT_TRUE(file.seek(at));
        // left() clips the junk to what remains after the offset, so the file keeps its size and
        // the write count is the smaller of 256 KiB and that remainder.
        ASSERT_EQ(file.write(junk.left(file.size() - at)), std::min<qint64>(junk.size(), file.size() - at));
        damagedSize = file.size();
        file.close();
        open(); // opening reads only the first pages: it passes
    }

    // Reads every book with its cover, as a list and a player would.
    void readEverything(ManagedObjectContext &reader)
    {
        // Reading each cover pulls in bytes that may lie on the damaged pages; the sorted fetch
        // and the count by name reach the store in other ways.
        for (ManagedObject *object : reader.executeFetchRequest(FetchRequest("Book")).value_or(std::vector<ManagedObject *>{}))
            object->valueForKey("cover");
        reader.executeFetchRequest(FetchRequest("Book", {}, {{"title", true}}));
        reader.countForFetchRequest(FetchRequest("Author", store::Predicate::equal("name", QString("Author 30"))));
    }

    qint64 damagedSize = 0;
};

TEST_F(DamagedStoreTest, JunkPastTheFirstPagesIsFoundByTheCheckAndByAnyReadThatMeetsIt)
{
    fill();
    {
        Error damage;
        EXPECT_TRUE(coordinator->checkIntegrity({}, &damage)) << "a whole store passes";
        EXPECT_TRUE(damage.isNull());
    }
    damageTheMiddle();

    std::mutex mutex;
    std::vector<Error> reports;
    // The handler may be called while the private-queue reader is working, hence the mutex; the
    // second argument is not used here.
    coordinator->setDamageHandler([&](const Error &damage, quint64) {
        const std::lock_guard lock(mutex);
        reports.push_back(damage);
    });
    Error damage;
    // The check reports only through its out-parameter: NotAStore with a reason, while the handler
    // gets nothing.
    EXPECT_FALSE(coordinator->checkIntegrity({}, &damage));
    EXPECT_EQ(damage.code(), Error::Code::NotAStore);
    EXPECT_FALSE(damage.userInfo().value("reason").toString().isEmpty()) << "the log says what was found";
    EXPECT_TRUE(reports.empty()) << "the check answers for itself";

    ManagedObjectContext reader(coordinator, ManagedObjectContext::ConcurrencyType::PrivateQueue);
    readEverything(reader);
    ASSERT_FALSE(reports.empty()) << "a read that met the damage told the coordinator";
    EXPECT_EQ(reports.front().code(), Error::Code::NotAStore);

    std::stop_source stopped;
    stopped.request_stop();
    // The stop is requested before the check starts; the check then answers true without judging,
    // and accepts having no error object.
    EXPECT_TRUE(coordinator->checkIntegrity(stopped.get_token(), nullptr)) << "a stopped check judges nothing";
    coordinator->setDamageHandler({}); // it refers to this scope
}

TEST_F(DamagedStoreTest, ADamagedStoreInUseIsCopiedAsideAndEmptiedWhileItsContextsGoOn)
{
    fill();
    damageTheMiddle();
    // Goes before the context does (reopen below).
    auto owned = std::make_unique<FetchedResultsController>(FetchRequest("Book", {}, {{"title", true}}), context.get());
    FetchedResultsController &list = *owned;
    ASSERT_TRUE(list.performFetch());
    ASSERT_EQ(list.numberOfObjectsInSection(0), kBooks);
    Rounds rounds;
    list.setDelegate(&rounds);
    // A row from the old store, kept so its state can be checked after the store is replaced.
    ManagedObject *shown = list.objectAtIndexPath({0, 3});
    ASSERT_NE(shown, nullptr);

    ManagedObjectContext stale(coordinator, ManagedObjectContext::ConcurrencyType::PrivateQueue);
    // The stale context reads the first author before the replacement and links a new, unsaved
    // book to it.
    ManagedObject *staleAuthor = stale.executeFetchRequest(FetchRequest("Author")).value_or(std::vector<ManagedObject *>{}).at(0);
    ManagedObject *staleBook = stale.insertNewObject("Book");
    staleBook->setValueForKey(QString("Written over the old store"), "title");
    staleBook->setObjectForKey(staleAuthor, "author");

    const QString kept = dir.filePath("shelf.sqlite.damaged-test");
    Error error;
    ASSERT_TRUE(coordinator->replaceDamagedStore(kept, &error)) << error.description().toStdString();
    EXPECT_EQ(QFileInfo(kept).size(), damagedSize) << "the damaged file is kept as it was";

    // The main context takes in the replacement here: one round for the list, no rows, and the
    // kept object marked deleted.
    context->mergePendingChanges();
    EXPECT_EQ(rounds.count, 1) << "the list hears of it once";
    EXPECT_EQ(list.numberOfObjectsInSection(0), 0);
    EXPECT_TRUE(shown->isDeleted()) << "an object still pointed at is gone, not another row's";

    Error staleError;
    EXPECT_FALSE(stale.save(&staleError)) << "changes linked to rows of the old store are never written";
    EXPECT_EQ(staleError.code(), Error::Code::SaveFailed);
    // The fallback vector holds one null pointer, because the int 1 cannot become a pointer and so
    // picks the size constructor. A failed fetch therefore fails this check instead of passing as
    // empty.
    EXPECT_TRUE(stale.executeFetchRequest(FetchRequest("Book")).value_or(std::vector<ManagedObject *>{1}).empty());

    ManagedObject *writer = author("New author");
    book("First of the new store", writer);
    ASSERT_TRUE(context->save());
    EXPECT_EQ(rounds.count, 2);
    EXPECT_EQ(texts(list.fetchedObjects(), "title"), QStringList{"First of the new store"});
    EXPECT_TRUE(coordinator->checkIntegrity({}, nullptr));

    owned.reset();
    reopen();
    const std::vector<ManagedObject *> books = fetch("Book");
    ASSERT_EQ(texts(books, "title"), QStringList{"First of the new store"}) << "the new store opens as a store";
    // The new book's link to its author survives reopening.
    ASSERT_NE(books.front()->objectForKey("author"), nullptr);
    EXPECT_EQ(books.front()->objectForKey("author")->valueForKey("name").toString(), "New author");
}

} // namespace
