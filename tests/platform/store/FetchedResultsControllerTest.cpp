/*
 * Tests FetchedResultsController as a live query that follows saves. A Recorder delegate logs the
 * per-object changes of each round and replays them onto its own copy of the titles, the way a
 * table applies a batch update. Tests then compare the replayed rows, the controller's rows and a
 * fresh fetch. LiveQueryTest seeds Ann with books h, b, f and d and Bo with c, so annsBooks always
 * starts as b d f h. Cases cover single and combined saves, a background save merged into the main
 * thread, faults, ties, an invalid request, a predicate on an unsaved object, a long random list
 * and batched fetches.
 */
#include "StoreFixture.h"

#include "store/FetchedResultsController.h"
#include "store/FetchedResultsControllerDelegate.h"

#include "support/Wait.h"

#include <QRandomGenerator>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <functional>

using store::FetchedResultsChangeType;
using store::FetchedResultsController;
using store::FetchRequest;
using store::IndexPath;
using store::ManagedObject;
using store::Predicate;

namespace {

// Rows hold -1 when the controller gives no index path; the defaulted == lets whole vectors of
// changes be compared.
struct Change {
    FetchedResultsChangeType type;
    QString title;
    int oldRow; // -1: none
    int newRow; // -1: none
    bool operator==(const Change &) const = default;
};

// Lets gtest print a failing Change as the type number, the title and the old->new row.
std::ostream &operator<<(std::ostream &out, const Change &c)
{
    return out << int(c.type) << ' ' << c.title.toStdString() << ' ' << c.oldRow << "->" << c.newRow;
}

// Records the rounds of changes and replays them on a copy of the rows, the way a table applies a
// batch update: deletions and moves leave by old index, insertions and moves come in by new index,
// updates refill the row in place.
class Recorder : public store::FetchedResultsControllerDelegate {
public:
    explicit Recorder(QStringList initial) : rows(std::move(initial)) {}

    // Each round starts afresh, so changes holds only the last round, and open marks the span in
    // which object changes may arrive.
    void controllerWillChangeContent(FetchedResultsController &) override
    {
        ++rounds;
        changes.clear();
        open = true;
    }
    void controllerDidChangeObject(FetchedResultsController &, ManagedObject *object, FetchedResultsChangeType type,
                                   std::optional<IndexPath> indexPath, std::optional<IndexPath> newIndexPath) override
    {
        // A change reported outside a willChange/didChange pair fails here.
        EXPECT_TRUE(open);
        // A deleted object still tells what it was.
        changes.push_back({type, object->valueForKey("title").toString(), indexPath ? indexPath->row : -1,
                           newIndexPath ? newIndexPath->row : -1});
    }
    void controllerDidChangeContent(FetchedResultsController &controller) override
    {
        open = false;
        replay(controller);
    }

    // Rows leave from the highest old index down, so no removal shifts a row still to go, then
    // come in from the lowest new index up, so each lands at its final place. From b d f h, with b
    // deleted, h moved to row 1 as c and a inserted at 0: rows 3 and 0 leave, giving d f, then a
    // at 0 and c at 1 give a c d f. Titles are read from the controller, so it must already hold
    // its new rows.
    void replay(FetchedResultsController &controller)
    {
        std::vector<int> leaving;
        std::vector<int> coming;
        for (const Change &c : changes) {
            if (c.type == FetchedResultsChangeType::Delete || c.type == FetchedResultsChangeType::Move)
                leaving.push_back(c.oldRow);
            if (c.type == FetchedResultsChangeType::Insert || c.type == FetchedResultsChangeType::Move)
                coming.push_back(c.newRow);
        }
        std::sort(leaving.rbegin(), leaving.rend());
        for (const int row : leaving)
            rows.removeAt(row);
        std::sort(coming.begin(), coming.end());
        for (const int row : coming)
            rows.insert(row, titleAt(controller, row));
        // Updates rewrite the row at newRow. When two objects trade rows 1 and 2, both come as
        // Updates, and rewriting those rows from the controller gives the new order.
        for (const Change &c : changes) {
            if (c.type == FetchedResultsChangeType::Update)
                rows[c.newRow] = titleAt(controller, c.newRow);
        }
    }

    static QString titleAt(FetchedResultsController &controller, int row)
    {
        return controller.objectAtIndexPath({0, row})->valueForKey("title").toString();
    }

    QStringList rows;
    std::vector<Change> changes;
    int rounds = 0;
    bool open = false;
};

class LiveQueryTest : public storetest::StoreTest {
protected:
    void SetUp() override
    {
        // Ann's books go in out of title order, h b f d, and c belongs to Bo, so every list of
        // Ann's books starts sorted as b d f h.
        StoreTest::SetUp();
        ann = author("Ann");
        bo = author("Bo");
        for (const char *title : {"h", "b", "f", "d"})
            book(title, ann);
        book("c", bo);
        ASSERT_TRUE(context->save());
    }

    std::unique_ptr<FetchedResultsController> annsBooks()
    {
        // Filters through the author link on its name and sorts by title ascending; EXPECT rather
        // than ASSERT still returns the controller when the fetch fails.
        auto controller = std::make_unique<FetchedResultsController>(
            FetchRequest("Book", Predicate::equal("author.name", QString("Ann")), {{"title", true}}), context.get());
        store::Error error;
        EXPECT_TRUE(controller->performFetch(&error)) << error.description().toStdString();
        return controller;
    }

    static QStringList titles(const FetchedResultsController &controller)
    {
        return texts(controller.fetchedObjects(), "title");
    }

    ManagedObject *titled(const QString &title)
    {
        return fetch("Book", Predicate::equal("title", title)).front();
    }

    ManagedObject *ann = nullptr;
    ManagedObject *bo = nullptr;
};

} // namespace

TEST_F(LiveQueryTest, EachSaveIsReportedAsInsertionsDeletionsMovesAndUpdates)
{
    using T = FetchedResultsChangeType;
    // Each change runs on the seeded store before a save. Expected reports are compared after
    // sorting by old and new row, so their order within a round is not tested.
    struct Case {
        const char *what;
        std::function<void()> change;
        std::vector<Change> expected;
        QStringList after;
    };
    const Case cases[] = {
        {"insert first", [this] { book("a", ann); }, {{T::Insert, "a", -1, 0}},
         {"a", "b", "d", "f", "h"}},
        {"insert in the middle", [this] { book("e", ann); }, {{T::Insert, "e", -1, 2}},
         {"b", "d", "e", "f", "h"}},
        {"insert last", [this] { book("z", ann); }, {{T::Insert, "z", -1, 4}},
         {"b", "d", "f", "h", "z"}},
        {"insert outside the predicate", [this] { book("a", bo); }, {}, {"b", "d", "f", "h"}},
        {"delete", [this] { context->deleteObject(titled("d")); }, {{T::Delete, "d", 1, -1}},
         {"b", "f", "h"}},
        {"new sort value further on", [this] { titled("d")->setValueForKey(QString("g"), "title"); },
         {{T::Move, "g", 1, 2}}, {"b", "f", "g", "h"}},
        {"new sort value, same place", [this] { titled("d")->setValueForKey(QString("e"), "title"); },
         {{T::Update, "e", 1, 1}}, {"b", "e", "f", "h"}},
        {"other value changed", [this] { titled("f")->setValueForKey(7, "pages"); },
         {{T::Update, "f", 2, 2}}, {"b", "d", "f", "h"}},
        {"comes into the predicate", [this] { titled("c")->setObjectForKey(ann, "author"); },
         {{T::Insert, "c", -1, 1}}, {"b", "c", "d", "f", "h"}},
        {"leaves the predicate", [this] { titled("d")->setObjectForKey(bo, "author"); },
         {{T::Delete, "d", 1, -1}}, {"b", "f", "h"}},
        {"several in one save",
         [this] {
             context->deleteObject(titled("b"));
             book("a", ann);
             // h becomes c and lands at row 1 once b leaves and a comes in, so it is a Move from 3
             // to 1.
             titled("h")->setValueForKey(QString("c"), "title");
         },
         {{T::Delete, "b", 0, -1}, {T::Insert, "a", -1, 0}, {T::Move, "c", 3, 1}}, {"a", "c", "d", "f"}},
        {"two swap places", [this] {
             // d and f trade rows 1 and 2 through their new titles g and c; the expected reports
             // are Updates carrying both rows, not Moves.
             titled("d")->setValueForKey(QString("g"), "title");
             titled("f")->setValueForKey(QString("c"), "title");
         },
         {{T::Update, "c", 2, 1}, {T::Update, "g", 1, 2}}, {"b", "c", "g", "h"}},
        {"the author goes, and the links with it", [this] { context->deleteObject(ann); },
         {{T::Delete, "b", 0, -1}, {T::Delete, "d", 1, -1}, {T::Delete, "f", 2, -1}, {T::Delete, "h", 3, -1}}, {}},
    };
    for (const Case &c : cases) {
        auto controller = annsBooks();
        ASSERT_EQ(titles(*controller), (QStringList{"b", "d", "f", "h"})) << c.what;
        Recorder recorder(titles(*controller));
        controller->setDelegate(&recorder);

        c.change();
        ASSERT_TRUE(context->save()) << c.what;

        // A save that touches nothing inside the predicate must start no round at all, not an
        // empty one.
        EXPECT_EQ(recorder.rounds, c.expected.empty() ? 0 : 1) << c.what;
        auto sorted = [](std::vector<Change> list) {
            std::sort(list.begin(), list.end(), [](const Change &a, const Change &b) {
                return std::tie(a.oldRow, a.newRow) < std::tie(b.oldRow, b.newRow);
            });
            return list;
        };
        EXPECT_EQ(sorted(recorder.changes), sorted(c.expected)) << c.what;
        EXPECT_EQ(titles(*controller), c.after) << c.what;
        EXPECT_EQ(recorder.rows, c.after) << c.what << ": the reports replayed give the new rows";
        EXPECT_EQ(titles(*annsBooks()), c.after) << c.what << ": same as a fresh fetch";

        // Back to the starting rows for the next case.
        controller.reset();
        // Deletes every book and author and saves, then reruns SetUp to seed the same five books
        // for Ann and Bo again.
        for (ManagedObject *object : fetch("Book"))
            context->deleteObject(object);
        for (ManagedObject *object : fetch("Author"))
            context->deleteObject(object);
        store::Error error;
        ASSERT_TRUE(context->save(&error)) << c.what << error.userInfoDescription().toStdString();
        SetUp();
    }
}

TEST_F(LiveQueryTest, AnImportSavedInTheBackgroundShowsInTheMainThreadsList)
{
    auto controller = annsBooks();
    Recorder recorder(titles(*controller));
    controller->setDelegate(&recorder);
    // The worker finds Ann by id in its own context instead of using the main context's pointer.
    const store::ObjectId annId = ann->objectId();

    std::atomic<bool> saved = false;
    std::atomic<bool> finished = false;
    QThreadPool worker; // its end waits for the task, which writes into this scope
    worker.start([&, coordinator = coordinator] {
        store::ManagedObjectContext background(coordinator, store::ManagedObjectContext::ConcurrencyType::PrivateQueue);
        ManagedObject *writer = background.existingObjectWithId(annId);
        ManagedObject *added = background.insertNewObject("Book");
        added->setValueForKey(QString("e"), "title");
        // The book is added through Ann's to-many books, not by setting its author, yet the list
        // filtered on author.name gets it at row 2, between d and f.
        writer->addObjectForKey(added, "books");
        saved = background.save();
        finished = true;
    });
    // The merge may reach the main thread before save() has returned on the worker.
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.rounds == 1 && finished; }));
    EXPECT_TRUE(saved);
    EXPECT_EQ(recorder.changes, (std::vector<Change>{{FetchedResultsChangeType::Insert, "e", -1, 2}}));
    EXPECT_EQ(recorder.rows, (QStringList{"b", "d", "e", "f", "h"}));
}

TEST_F(LiveQueryTest, ListsGiveOutFaultsAndNeverReadData)
{
    titled("b")->setValueForKey(QByteArray("cover of b"), "cover");
    ASSERT_TRUE(context->save());
    reopen();
    // Titles in descending order over all five books give h f d c b, so row 4 is b.
    auto controller = std::make_unique<FetchedResultsController>(FetchRequest("Book", {}, {{"title", false}}),
                                                                 context.get());
    ASSERT_TRUE(controller->performFetch());
    EXPECT_EQ(controller->numberOfSections(), 1);
    ASSERT_EQ(controller->numberOfObjectsInSection(0), 5);
    // Rows past the end and sections past the first answer nullptr.
    EXPECT_EQ(controller->objectAtIndexPath({0, 5}), nullptr);
    EXPECT_EQ(controller->objectAtIndexPath({1, 0}), nullptr);
    ManagedObject *last = controller->objectAtIndexPath({0, 4});
    EXPECT_TRUE(last->isFault());
    EXPECT_EQ(controller->indexPathForObject(last), (IndexPath{0, 4}));
    // The bytes change behind the list's back: the list has not read them, so the new ones show.
    rawSql("UPDATE Book SET cover = x'6e6577' WHERE title = 'b'");
    // Reading the title fires the fault, and the cover read after it gives the bytes the raw SQL
    // wrote.
    EXPECT_EQ(last->valueForKey("title").toString(), "b");
    EXPECT_EQ(last->valueForKey("cover").toByteArray(), QByteArray("new"));
}

TEST_F(LiveQueryTest, EqualSortValuesKeepTheOrderTheObjectsWereSaved)
{
    // All three books tie on the only sort key, the author's name; the checks expect them in
    // rising objectId order, which the test name gives as the order they were saved.
    for (const char *title : {"same", "same", "same"})
        book(title, ann, 1);
    ASSERT_TRUE(context->save());
    FetchedResultsController controller(FetchRequest("Book", Predicate::equal("title", QString("same")),
                                                     {{"author.name", true}}),
                                        context.get());
    ASSERT_TRUE(controller.performFetch());
    const std::vector<ManagedObject *> objects = controller.fetchedObjects();
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_LT(objects[0]->objectId(), objects[1]->objectId());
    EXPECT_LT(objects[1]->objectId(), objects[2]->objectId());
    Recorder recorder(texts(objects, "title"));
    controller.setDelegate(&recorder);
    // A change to pages alone keeps the object at row 0, so it comes as one Update from 0 to 0.
    objects[0]->setValueForKey(2, "pages");
    ASSERT_TRUE(context->save());
    EXPECT_EQ(recorder.changes, (std::vector<Change>{{FetchedResultsChangeType::Update, "same", 0, 0}}));
}

TEST_F(LiveQueryTest, AnInvalidRequestFailsToFetchAndReportsNothing)
{
    // Book has no key "nothing", so the fetch fails as InvalidRequest with no sections, and a
    // later save of a book starts no round for this controller.
    FetchedResultsController controller(FetchRequest("Book", Predicate::equal("nothing", 1)), context.get());
    store::Error error;
    EXPECT_FALSE(controller.performFetch(&error));
    EXPECT_EQ(error.code(), store::Error::Code::InvalidRequest);
    EXPECT_EQ(controller.numberOfSections(), 0);
    Recorder recorder({});
    controller.setDelegate(&recorder);
    book("x", ann);
    ASSERT_TRUE(context->save());
    EXPECT_EQ(recorder.rounds, 0);
}

TEST_F(LiveQueryTest, AnObjectInThePredicateIsFollowedThroughItsFirstSave)
{
    ManagedObject *cy = author("Cy"); // not saved yet: its id changes with the save
    FetchedResultsController controller(FetchRequest("Book", Predicate::equal("author", cy), {{"title", true}}),
                                        context.get());
    ASSERT_TRUE(controller.performFetch());
    EXPECT_EQ(controller.numberOfObjectsInSection(0), 0);
    Recorder recorder({});
    controller.setDelegate(&recorder);
    // The first save gives Cy its saved id and the predicate still matches, so x comes in at row
    // 0; w, saved later, sorts before it.
    book("x", cy);
    ASSERT_TRUE(context->save());
    EXPECT_EQ(recorder.changes, (std::vector<Change>{{FetchedResultsChangeType::Insert, "x", -1, 0}}));
    book("w", cy);
    ASSERT_TRUE(context->save());
    EXPECT_EQ(recorder.rows, (QStringList{"w", "x"}));
}

// A list long enough to span many chunks of rows, through saves that insert, delete, move and
// update rows all over it, some of them in rows that fill a chunk or empty one.
TEST_F(LiveQueryTest, ALongListFollowsManySavesAsAFreshFetchWould)
{
    // A fixed seed makes the titles and choices the same on each run.
    QRandomGenerator random(20261214);
    // A title is t followed by five zero-padded digits from 0 to 99999, so text order follows
    // number order; duplicates can occur.
    auto title = [&] { return QString("t%1").arg(random.bounded(100000), 5, 10, QChar('0')); };
    for (int i = 0; i < 1500; ++i)
        book(title(), i % 5 == 0 ? bo : ann);
    ASSERT_TRUE(context->save());
    auto controller = annsBooks();
    Recorder recorder(titles(*controller));
    controller->setDelegate(&recorder);

    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // The snapshot is taken before the 60 inserts, so the scattered changes only pick books
        // that were already saved.
        std::vector<ManagedObject *> books = fetch("Book");
        for (int i = 0; i < 60; ++i)
            book(title(), ann);
        // A run of neighbours in the list goes at once, as well as scattered rows.
        // The list shrinks below 600 rows in later rounds; the range asked of the generator stays positive
        // and the run stays inside the list.
        const int count = controller->numberOfObjectsInSection(0);
        // bounded(n) answers 0 to n-1. With 1230 rows, start falls in 0 to 629; at 600 rows or
        // fewer, n is 1 and start is 0.
        const int start = static_cast<int>(random.bounded(std::max(count - 600, 1)));
        // The round test sits in the loop condition, so only rounds 3, 7 and 11 delete a run, of
        // up to 550 rows.
        for (int row = start; row < std::min(start + 550, count) && round % 4 == 3; ++row)
            context->deleteObject(controller->objectAtIndexPath({0, row}));
        for (int i = 0; i < 40; ++i) {
            ManagedObject *chosen = books[random.bounded(static_cast<quint32>(books.size()))];
            // A book already deleted by the run or by an earlier pick is skipped.
            if (chosen->isDeleted())
                continue;
            switch (i % 4) {
            case 0: context->deleteObject(chosen); break;
            case 1: chosen->setValueForKey(title(), "title"); break;
            // Switching the author moves the book into or out of Ann's list.
            case 2: chosen->setObjectForKey(chosen->objectForKey("author") == ann ? bo : ann, "author"); break;
            default: chosen->setValueForKey(static_cast<int>(random.bounded(500)), "pages"); break;
            }
        }
        ASSERT_TRUE(context->save());
        const QStringList fresh = titles(*annsBooks());
        ASSERT_EQ(titles(*controller), fresh);
        ASSERT_EQ(recorder.rows, fresh) << "the reports replayed give the new rows";
        // The first, middle and last rows must map back to their own index paths after each save.
        for (int row : {0, controller->numberOfObjectsInSection(0) / 2, controller->numberOfObjectsInSection(0) - 1})
            EXPECT_EQ(controller->indexPathForObject(controller->objectAtIndexPath({0, row})), (IndexPath{0, row}));
    }
}

TEST_F(LiveQueryTest, ABatchedFetchCountsEverythingReadsTheFirstRowsAndTheRestWhenNeeded)
{
    // With these five added, Ann has nine books: a b d e f g h i j.
    for (const char *title : {"a", "e", "g", "i", "j"})
        book(title, ann);
    ASSERT_TRUE(context->save());
    const QStringList all{"a", "b", "d", "e", "f", "g", "h", "i", "j"};
    struct Case {
        const char *name;
        std::function<QStringList(FetchedResultsController &)> read;
    };
    const std::vector<Case> cases{
        {"rows one by one past the first batch",
         [](FetchedResultsController &c) {
             QStringList rows;
             for (int row = 0; row < c.numberOfObjectsInSection(0); ++row)
                 rows << Recorder::titleAt(c, row);
             return rows;
         }},
        {"every object", [](FetchedResultsController &c) { return titles(c); }},
        {"the event loop's next turn",
         [](FetchedResultsController &c) {
             // A condition that is never true makes waitUntil run to its limit, so the event loop
             // turns before any row is read.
             testsupport::waitUntil([] { return false; }, 20);
             QStringList rows;
             for (int row = 0; row < c.numberOfObjectsInSection(0); ++row)
                 rows << c.sortValueAt({0, row}).toString();
             return rows;
         }},
    };
    for (const Case &c : cases) {
        FetchRequest request("Book", Predicate::equal("author.name", QString("Ann")), {{"title", true}});
        // With batches of 3, the count and the sort value at row 2 are checked right after the
        // fetch; each case then reads all nine titles in its own way.
        request.fetchBatchSize = 3;
        FetchedResultsController controller(request, context.get());
        ASSERT_TRUE(controller.performFetch());
        EXPECT_EQ(controller.numberOfObjectsInSection(0), 9) << c.name;
        EXPECT_EQ(controller.sortValueAt({0, 2}).toString(), "d") << c.name;
        EXPECT_EQ(c.read(controller), all) << c.name;
    }
}

TEST_F(LiveQueryTest, ASaveBeforeTheRestOfABatchedFetchIsReadStillLeavesTheRightRows)
{
    FetchRequest request("Book", Predicate::equal("author.name", QString("Ann")), {{"title", true}});
    request.fetchBatchSize = 2;
    FetchedResultsController controller(request, context.get());
    ASSERT_TRUE(controller.performFetch());
    struct RoundCounter : store::FetchedResultsControllerDelegate {
        void controllerDidChangeContent(FetchedResultsController &) override { ++rounds; }
        int rounds = 0;
    } counter, againCounter;
    controller.setDelegate(&counter);
    // Saved before the event loop turns: the change meets a result that is not all read yet. The
    // list hears of a round of changes (a table that counted 4 rows then finds 4 and reloads).
    titled("h")->setValueForKey(QString("a"), "title");
    book("z", ann);
    context->deleteObject(titled("d"));
    ASSERT_TRUE(context->save());
    EXPECT_EQ(counter.rounds, 1);
    // h becomes a, z is added and d is deleted: from b d f h the result is a b f z, still four
    // rows.
    EXPECT_EQ(controller.numberOfObjectsInSection(0), 4);
    EXPECT_EQ(titles(controller), (QStringList{"a", "b", "f", "z"}));

    // Only a deletion of a row beyond the first ones: still a round, and one row fewer.
    FetchedResultsController again(request, context.get());
    ASSERT_TRUE(again.performFetch());
    again.setDelegate(&againCounter);
    // z sits at row 3, past the first batch of 2 in this fresh fetch.
    context->deleteObject(titled("z"));
    ASSERT_TRUE(context->save());
    EXPECT_EQ(againCounter.rounds, 1);
    EXPECT_EQ(again.numberOfObjectsInSection(0), 3);
}
