/*
 * Tests the object store through the fixture's main context. The tests cover saving and reading
 * back after reopen, fetching with predicates, sort order and limit, one object per row within a
 * context, inverse relationships, deletions that leave no dangling link, failed saves, data values
 * read on first use, invalid requests, and refreshing. Expectations after reopen check what was
 * written to the file rather than objects still held in memory. rawSql changes the file directly,
 * either to make a save fail or to change rows behind a fetch.
 */
#include "StoreFixture.h"

using store::FetchRequest;
using store::ManagedObject;
using store::Predicate;
using storetest::StoreTest;

TEST_F(StoreTest, SavedValuesComeBackAfterReopeningWithStableIds)
{
    ManagedObject *writer = author("Ann", 1950);
    // The explicit length keeps the bytes after the embedded zero byte, which a plain C-string
    // constructor would cut off.
    writer->setValueForKey(QByteArray("\x89PNG\0bytes", 10), "portrait");
    ManagedObject *empty = author("", 0);
    empty->setValueForKey(QByteArray(""), "portrait");
    // An author with no values set, compared below with one whose name and portrait are set but
    // empty.
    ManagedObject *missing = context->insertNewObject("Author");
    // An id stays temporary until the first save, which gives a permanent one that survives
    // reopening.
    EXPECT_TRUE(writer->objectId().isTemporary());
    EXPECT_TRUE(context->hasChanges());

    ASSERT_TRUE(context->save());
    EXPECT_FALSE(context->hasChanges());
    const store::ObjectId id = writer->objectId();
    EXPECT_FALSE(id.isTemporary());
    const store::ObjectId emptyId = empty->objectId();
    const store::ObjectId missingId = missing->objectId();

    reopen();
    ManagedObject *again = context->existingObjectWithId(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->objectId(), id);
    EXPECT_EQ(again->valueForKey("name").toString(), "Ann");
    EXPECT_EQ(again->valueForKey("born").toLongLong(), 1950);
    EXPECT_EQ(again->valueForKey("portrait").toByteArray(), QByteArray("\x89PNG\0bytes", 10));

    // Empty text and empty data stay distinct from missing values.
    ManagedObject *emptyAgain = context->existingObjectWithId(emptyId);
    ManagedObject *missingAgain = context->existingObjectWithId(missingId);
    ASSERT_TRUE(emptyAgain && missingAgain);
    EXPECT_TRUE(emptyAgain->valueForKey("name").isValid());
    EXPECT_TRUE(emptyAgain->valueForKey("name").toString().isEmpty());
    EXPECT_TRUE(emptyAgain->valueForKey("portrait").isValid());
    EXPECT_FALSE(missingAgain->valueForKey("name").isValid());
    EXPECT_FALSE(missingAgain->valueForKey("portrait").isValid());
    // Equality with empty text matches only the empty author, and equality with a null QVariant
    // matches only the author with nothing set.
    EXPECT_EQ(fetch("Author", Predicate::equal("name", QString(""))).size(), 1u);
    EXPECT_EQ(fetch("Author", Predicate::equal("name", QVariant())).size(), 1u);
}

TEST_F(StoreTest, FetchCountAndDeleteFollowTheSavedState)
{
    // Inserted out of name order, so the sorted fetch shows that sorting happened.
    for (const char *name : {"Cid", "Ann", "Bo"})
        author(name);
    ASSERT_TRUE(context->save());
    EXPECT_EQ(texts(fetch("Author", {}, "name"), "name"), (QStringList{"Ann", "Bo", "Cid"}));
    // The fourth argument false sorts in descending order.
    EXPECT_EQ(texts(fetch("Author", {}, "name", false), "name"), (QStringList{"Cid", "Bo", "Ann"}));
    EXPECT_EQ(context->countForFetchRequest(FetchRequest("Author")), 3);

    // The limit applies after the sort, so the two lowest names come back.
    FetchRequest limited("Author", {}, {{"name", true}});
    limited.fetchLimit = 2;
    EXPECT_EQ(texts(context->executeFetchRequest(limited).value(), "name"), (QStringList{"Ann", "Bo"}));

    // Bo is deleted; after reopening he is neither fetched nor counted.
    context->deleteObject(fetch("Author", Predicate::equal("name", QString("Bo"))).front());
    ASSERT_TRUE(context->save());
    reopen();
    EXPECT_EQ(texts(fetch("Author", {}, "name"), "name"), (QStringList{"Ann", "Cid"}));
    EXPECT_EQ(context->countForFetchRequest(FetchRequest("Author", Predicate::equal("name", QString("Bo")))), 0);
}

TEST_F(StoreTest, OneRowIsOneObjectInAContext)
{
    author("Ann");
    ASSERT_TRUE(context->save());
    // Two different fetches that find the same row return the same pointer, and objectWithId
    // returns it too.
    ManagedObject *first = fetch("Author").front();
    ManagedObject *second = fetch("Author", Predicate::equal("name", QString("Ann"))).front();
    EXPECT_EQ(first, second);
    EXPECT_EQ(context->objectWithId(first->objectId()), first);

    // Another context has objects of its own for the same row.
    store::ManagedObjectContext other(coordinator, store::ManagedObjectContext::ConcurrencyType::PrivateQueue);
    auto there = other.executeFetchRequest(FetchRequest("Author")).value();
    ASSERT_EQ(there.size(), 1u);
    EXPECT_NE(there.front(), first);
    EXPECT_EQ(there.front()->objectId(), first->objectId());
}

TEST_F(StoreTest, InversesFollowEitherSideAndDeletionLeavesNoDanglingLink)
{
    ManagedObject *ann = author("Ann");
    ManagedObject *bo = author("Bo");
    ManagedObject *first = book("First", ann);
    ManagedObject *second = context->insertNewObject("Book");
    second->setValueForKey(QString("Second"), "title");
    ASSERT_TRUE(ann->addObjectForKey(second, "books")); // from the to-many side
    EXPECT_EQ(second->objectForKey("author"), ann);
    EXPECT_EQ(ann->objectsForKey("books"), (std::vector<ManagedObject *>{first, second}));
    ASSERT_TRUE(context->save());

    // Moving a book from one author to the other shows on both sides.
    ASSERT_TRUE(first->setObjectForKey(bo, "author"));
    EXPECT_EQ(ann->objectsForKey("books"), (std::vector<ManagedObject *>{second}));
    EXPECT_EQ(bo->objectsForKey("books"), (std::vector<ManagedObject *>{first}));
    EXPECT_TRUE(ann->isUpdated()); // a changed to-many counts as a change of its owner
    ASSERT_TRUE(context->save());

    // One-to-one: taking a desk away from its owner clears the owner's side.
    ManagedObject *desk = context->insertNewObject("Desk");
    ASSERT_TRUE(desk->setObjectForKey(ann, "owner"));
    EXPECT_EQ(ann->objectForKey("desk"), desk);
    ASSERT_TRUE(bo->setObjectForKey(desk, "desk"));
    EXPECT_EQ(desk->objectForKey("owner"), bo);
    EXPECT_EQ(ann->objectForKey("desk"), nullptr);
    ASSERT_TRUE(context->save());

    // Deleting Bo clears the links of his book and his desk, in memory and in the file.
    context->deleteObject(bo);
    EXPECT_EQ(first->objectForKey("author"), nullptr);
    EXPECT_EQ(desk->objectForKey("owner"), nullptr);
    ASSERT_TRUE(context->save());
    reopen();
    // Comparing a relationship with null finds the books that have no author; only First was Bo's.
    auto books = fetch("Book", Predicate::equal("author", static_cast<const ManagedObject *>(nullptr)));
    EXPECT_EQ(texts(books, "title"), QStringList{"First"});
    auto desks = fetch("Desk");
    ASSERT_EQ(desks.size(), 1u);
    EXPECT_EQ(desks.front()->objectForKey("owner"), nullptr);
    EXPECT_EQ(fetch("Author").size(), 1u);
}

TEST_F(StoreTest, RowsLinkedByAnotherContextLoseTheLinkWhenTheTargetIsDeleted)
{
    ManagedObject *ann = author("Ann");
    ASSERT_TRUE(context->save());
    store::ManagedObjectContext other(coordinator, store::ManagedObjectContext::ConcurrencyType::PrivateQueue);
    ManagedObject *annThere = other.existingObjectWithId(ann->objectId());
    ASSERT_NE(annThere, nullptr);
    ManagedObject *late = other.insertNewObject("Book");
    late->setValueForKey(QString("Late"), "title");
    late->setObjectForKey(annThere, "author");

    context->deleteObject(ann); // this context has not seen the late book yet
    // other saves the late book linked to Ann before context saves Ann's deletion. The deletion
    // still clears that link in the file, so the reopened book has no author.
    ASSERT_TRUE(other.save());
    ASSERT_TRUE(context->save());
    reopen();
    auto books = fetch("Book");
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books.front()->objectForKey("author"), nullptr);
}

TEST_F(StoreTest, FetchesSeeUnsavedInsertsAndChangesAndHideUnsavedDeletes)
{
    author("Bo");
    ManagedObject *cid = author("Cid");
    ASSERT_TRUE(context->save());

    author("Al");                                   // unsaved insert
    cid->setValueForKey(QString("Ann"), "name");    // unsaved change of the sort key
    context->deleteObject(fetch("Author", Predicate::equal("name", QString("Bo"))).front());

    EXPECT_EQ(texts(fetch("Author", {}, "name"), "name"), (QStringList{"Al", "Ann"}));
    EXPECT_EQ(fetch("Author", Predicate::equal("name", QString("Cid"))).size(), 0u);
    EXPECT_EQ(context->countForFetchRequest(FetchRequest("Author")), 2);
    EXPECT_EQ(context->countForFetchRequest(FetchRequest("Author", Predicate::beginsWith("name", "A"))), 2);
    FetchRequest limited("Author", {}, {{"name", false}});
    limited.fetchLimit = 1;
    EXPECT_EQ(texts(context->executeFetchRequest(limited).value(), "name"), QStringList{"Ann"});

    context->rollback();
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(texts(fetch("Author", {}, "name"), "name"), (QStringList{"Bo", "Cid"}));
    EXPECT_EQ(cid->valueForKey("name").toString(), "Cid");
}

TEST_F(StoreTest, AFailedSaveWritesNothingAndDiscardsThePendingChanges)
{
    author("Kept");
    ASSERT_TRUE(context->save());
    // The file refuses one particular book, halfway through the save.
    rawSql("CREATE TRIGGER refuse BEFORE INSERT ON Book WHEN NEW.title = 'boom' "
           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;");

    // This save mixes a rename, a new author and two books, the second of which the trigger
    // refuses.
    ManagedObject *kept = fetch("Author").front();
    kept->setValueForKey(QString("Renamed"), "name");
    ManagedObject *fresh = author("Fresh");
    book("fine", fresh);
    book("boom", fresh);
    store::Error error;
    // The save fails with SaveFailed, and the database message is kept under "reason".
    EXPECT_FALSE(context->save(&error));
    EXPECT_EQ(error.code(), store::Error::Code::SaveFailed);
    EXPECT_TRUE(error.userInfo().value("reason").toString().contains("refused by the test"));

    // The context is left with no pending changes: the inserts become deleted, the rename is
    // undone, and after reopening neither the new author nor any book is in the file.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_TRUE(fresh->isDeleted());
    EXPECT_EQ(kept->valueForKey("name").toString(), "Kept");
    reopen();
    EXPECT_EQ(texts(fetch("Author"), "name"), QStringList{"Kept"});
    EXPECT_EQ(fetch("Book").size(), 0u);
}

TEST_F(StoreTest, DataValuesAreReadOnlyWhenAskedFor)
{
    ManagedObject *ann = author("Ann");
    ann->setValueForKey(QByteArray("old"), "portrait");
    ASSERT_TRUE(context->save());
    reopen();
    // Another program changes the bytes after the fetch: a fetch that had read them would still
    // show the old ones.
    ManagedObject *fetched = fetch("Author").front();
    EXPECT_EQ(fetched->valueForKey("name").toString(), "Ann");
    // Replaces the stored bytes with those the next line expects and renames the row. The data
    // value is read on first use and sees the change; the name was read by the fetch and does not.
    rawSql("UPDATE Author SET portrait = x'6e6577', name = 'Changed'");
    EXPECT_EQ(fetched->valueForKey("portrait").toByteArray(), QByteArray("new"));
    EXPECT_EQ(fetched->valueForKey("name").toString(), "Ann"); // read by the fetch
}

TEST_F(StoreTest, BadRequestsAndBadValuesFailWithoutHarm)
{
    author("Ann");
    const ManagedObject *desk = context->insertNewObject("Desk");
    ASSERT_TRUE(context->save());
    struct Case {
        const char *what;
        FetchRequest request;
    };
    // Fetch and count both refuse each request with InvalidRequest. The cases are an unknown
    // entity or key, a key path of more than one step, a step over a to-many, a type mismatch
    // either way, an object of the wrong entity, sorting on data, and begins-with on a number.
    const Case cases[] = {
        {"unknown entity", FetchRequest("Nobody")},
        {"unknown key", FetchRequest("Author", Predicate::equal("nickname", QString("x")))},
        {"two hops", FetchRequest("Book", Predicate::equal("author.desk.label", QString("x")))},
        {"hop over a to-many", FetchRequest("Author", Predicate::equal("books.title", QString("x")))},
        {"text compared with a number", FetchRequest("Author", Predicate::equal("name", 3))},
        {"number compared with text", FetchRequest("Author", Predicate::equal("born", QString("1950")))},
        {"object of another entity", FetchRequest("Book", Predicate::equal("author", desk))},
        {"sort by data", FetchRequest("Author", {}, {{"portrait", true}})},
        {"begins-with on a number", FetchRequest("Author", Predicate::beginsWith("born", "19"))},
    };
    for (const Case &c : cases) {
        store::Error error;
        EXPECT_FALSE(context->executeFetchRequest(c.request, &error).has_value()) << c.what;
        EXPECT_EQ(error.code(), store::Error::Code::InvalidRequest) << c.what;
        EXPECT_FALSE(context->countForFetchRequest(c.request).has_value()) << c.what;
    }
    ManagedObject *ann = fetch("Author").front();
    // Bad sets are refused and, like the refused insert, leave the context with no changes.
    EXPECT_FALSE(ann->setValueForKey(QString("old"), "born"));
    EXPECT_FALSE(ann->setValueForKey(QString("x"), "nickname"));
    EXPECT_FALSE(ann->setObjectForKey(ann, "desk")); // an Author is no Desk
    EXPECT_EQ(context->insertNewObject("Nobody"), nullptr);
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(StoreTest, RefreshingAnObjectLetsGoOfItsDataUnlessItHasChanges)
{
    store::ManagedObject *writer = author("Ann");
    writer->setValueForKey(QByteArray(4096, 'p'), "portrait");
    ASSERT_TRUE(context->save());

    EXPECT_EQ(writer->valueForKey("portrait").toByteArray().size(), 4096);
    // Refreshing a saved, unchanged object turns it back into a fault that reads its values again
    // on use; a refresh after a pending change keeps that change.
    context->refreshObject(writer);
    EXPECT_TRUE(writer->isFault());
    EXPECT_EQ(writer->valueForKey("name").toString(), "Ann") << "read again on use";
    EXPECT_EQ(writer->valueForKey("portrait").toByteArray(), QByteArray(4096, 'p'));

    writer->setValueForKey(QString("Anna"), "name");
    context->refreshObject(writer);
    EXPECT_EQ(writer->valueForKey("name").toString(), "Anna") << "a pending change is kept";
    EXPECT_TRUE(writer->hasChanges());
}
