/*
 * Tests private-queue contexts that share the fixture's coordinator with the main context: how a
 * save made in one context reaches the others, on which thread, and when. The first test saves
 * from a pool thread and checks that the main context hears it on the main thread. The second
 * checks that a private context takes in outside saves only when it is next used. The third checks
 * that a context destroyed before news arrives is left untouched.
 */
#include "StoreFixture.h"

#include "support/Wait.h"

#include <QThread>
#include <QThreadPool>

#include <atomic>

using store::ChangeSet;
using store::FetchRequest;
using store::ManagedObject;
using store::ManagedObjectContext;

namespace {
class BackgroundContextTest : public storetest::StoreTest {};
} // namespace

TEST_F(BackgroundContextTest, ABackgroundSaveReachesTheMainContextOnTheMainThread)
{
    ManagedObject *ann = author("Ann");
    ASSERT_TRUE(context->save());
    EXPECT_EQ(ann->valueForKey("name").toString(), "Ann");
    const store::ObjectId annId = ann->objectId();

    std::vector<ChangeSet> heard;
    bool heardOnMainThread = true;
    // Records every change set, and whether each one arrived on the application's main thread.
    context->addChangeListener([&](const ChangeSet &changes) {
        heard.push_back(changes);
        heardOnMainThread = heardOnMainThread && QThread::currentThread() == qApp->thread();
    });

    std::atomic<bool> saved = false;
    std::atomic<bool> savedOk = false;
    // The init-capture gives the worker its own copy of the coordinator member; the background
    // context is built, used and destroyed on the pool thread.
    QThreadPool::globalInstance()->start([&, coordinator = coordinator] {
        ManagedObjectContext background(coordinator, ManagedObjectContext::ConcurrencyType::PrivateQueue);
        ManagedObject *same = background.existingObjectWithId(annId);
        same->setValueForKey(QString("Ann Renamed"), "name");
        ManagedObject *added = background.insertNewObject("Book");
        added->setValueForKey(QString("New"), "title");
        added->setObjectForKey(same, "author");
        // Atomics, because the worker writes these flags while the main thread polls them.
        savedOk = background.save();
        saved = true;
    });
    // Waits for both the worker to finish and the main listener to run, because the save returning
    // does not mean the news has been delivered yet.
    ASSERT_TRUE(testsupport::waitUntil([&] { return saved.load() && !heard.empty(); }));
    ASSERT_TRUE(savedOk);
    EXPECT_TRUE(heardOnMainThread);
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_EQ(heard[0].inserted.size(), 1u);
    // Ann is reported as the one update, and the book as the one insert.
    EXPECT_EQ(heard[0].updated, std::vector<store::ObjectId>{annId});

    // The registered object is refreshed, and the new book is there with its link.
    EXPECT_EQ(ann->valueForKey("name").toString(), "Ann Renamed");
    ManagedObject *added = context->objectWithId(heard[0].inserted[0]);
    EXPECT_EQ(added->valueForKey("title").toString(), "New");
    EXPECT_EQ(ann->objectsForKey("books"), std::vector<ManagedObject *>{added});
}

TEST_F(BackgroundContextTest, APrivateContextTakesInOtherSavesBeforeItsNextOperation)
{
    ManagedObject *ann = author("Ann");
    ASSERT_TRUE(context->save());
    ManagedObjectContext background(coordinator, ManagedObjectContext::ConcurrencyType::PrivateQueue);
    ManagedObject *there = background.existingObjectWithId(ann->objectId());
    ASSERT_EQ(there->valueForKey("name").toString(), "Ann");
    std::vector<ChangeSet> heard;
    background.addChangeListener([&](const ChangeSet &changes) { heard.push_back(changes); });

    context->deleteObject(ann);
    ASSERT_TRUE(context->save());
    EXPECT_TRUE(heard.empty()); // nothing until the private context is used again
    // Counting is the next operation. It first takes in the deletion, which fires the listener,
    // marks the object as deleted and leaves the private context with no pending change of its
    // own.
    EXPECT_EQ(background.countForFetchRequest(FetchRequest("Author")), 0);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(there->isDeleted());
    EXPECT_FALSE(background.hasChanges());
}

TEST_F(BackgroundContextTest, AContextGoneBeforeTheNewsArrivesIsNotTouched)
{
    // main2 is destroyed below while news of the first save may still be queued for it, and that
    // late delivery must reach neither the context nor its listener.
    auto main2 = std::make_unique<ManagedObjectContext>(coordinator);
    int heard = 0;
    main2->addChangeListener([&](const ChangeSet &) { ++heard; });
    author("Ann");
    ASSERT_TRUE(context->save()); // queues the news for main2
    main2.reset();
    int later = 0;
    context->addChangeListener([&](const ChangeSet &) { ++later; });
    ManagedObjectContext third(coordinator);
    author("Bo");
    ASSERT_TRUE(context->save());
    // Waits until a third context sees both authors, then processes events once more so any
    // delivery still queued for main2 would have run.
    ASSERT_TRUE(testsupport::waitUntil([&] { return third.countForFetchRequest(FetchRequest("Author")) == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 0);
    // Added after the Ann save, this listener hears only the Bo save, once.
    EXPECT_EQ(later, 1);
}
