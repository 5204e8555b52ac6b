#include "StoreFixture.h"

#include <QFileInfo>

using store::ManagedObject;
using store::PersistentStoreCoordinator;
using storetest::StoreTest;

namespace {

int pageSizeOf(const QString &path)
{
    sqlite3 *db = nullptr;
    int size = 0;
    if (sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK) {
        sqlite3_exec(
            db, "PRAGMA page_size",
            [](void *out, int, char **values, char **) {
                *static_cast<int *>(out) = QByteArray(values[0]).toInt();
                return 0;
            },
            &size, nullptr);
    }
    sqlite3_close(db);
    return size;
}

// Rewrites the file with small pages, as a store made before the larger page size would have.
bool rewriteWithPageSize(const QString &path, int pageSize)
{
    sqlite3 *db = nullptr;
    const QByteArray sql =
        QByteArrayLiteral("PRAGMA journal_mode=DELETE; PRAGMA page_size=") + QByteArray::number(pageSize)
        + QByteArrayLiteral("; VACUUM; PRAGMA journal_mode=WAL;");
    const bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
                    && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

TEST_F(StoreTest, ANewStoreFileGetsTheLargePageSize)
{
    EXPECT_NE(PersistentStoreCoordinator::kNewStorePageSize, 4096);
    EXPECT_EQ(pageSizeOf(path), PersistentStoreCoordinator::kNewStorePageSize);
}

TEST_F(StoreTest, AnOlderStoreKeepsItsPageSizeAndItsData)
{
    author("Ann", 1950);
    ASSERT_TRUE(context->save());
    context.reset();
    coordinator.reset();
    ASSERT_TRUE(rewriteWithPageSize(path, 4096));
    ASSERT_EQ(pageSizeOf(path), 4096);

    open();
    const QByteArray cover(200 * 1024, 'c'); // spans many pages of either size
    ManagedObject *written = book("Dunes");
    written->setValueForKey(cover, "cover");
    ASSERT_TRUE(context->save());
    const store::ObjectId id = written->objectId();

    reopen();
    ManagedObject *again = context->existingObjectWithId(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->valueForKey("cover").toByteArray(), cover);
    const auto authors = context->executeFetchRequest(store::FetchRequest("Author"));
    ASSERT_TRUE(authors.has_value());
    ASSERT_EQ(authors->size(), 1u);
    EXPECT_EQ(authors->front()->valueForKey("name").toString(), "Ann");
    EXPECT_EQ(pageSizeOf(path), 4096);
}

TEST_F(StoreTest, TheLogIsCopiedBackIntoTheFileOnceItHoldsTheCheckpointSizeWhateverThePageSize)
{
    struct Case {
        const char *store;
        int pageSize;
    };
    const Case cases[] = {{"a new store", PersistentStoreCoordinator::kNewStorePageSize}, {"a store of 4 KB pages", 4096}};
    const qint64 checkpoint = 32 * 1024 * 1024; // the store's checkpoint size
    const QByteArray cover(1024 * 1024, 'c');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.store);
        context.reset();
        coordinator.reset();
        path = dir.filePath(QStringLiteral("%1.sqlite").arg(c.pageSize));
        open();
        if (c.pageSize != PersistentStoreCoordinator::kNewStorePageSize) {
            context.reset();
            coordinator.reset();
            ASSERT_TRUE(rewriteWithPageSize(path, c.pageSize));
            open();
        }
        ASSERT_EQ(pageSizeOf(path), c.pageSize);
        // One and a half checkpoints' worth of saves: the log file keeps the size of the most it held.
        for (qint64 written = 0; written < checkpoint * 3 / 2; written += cover.size()) {
            book(QStringLiteral("Dunes"))->setValueForKey(cover, "cover");
            ASSERT_TRUE(context->save());
        }
        const qint64 log = QFileInfo(path + QStringLiteral("-wal")).size();
        // Copied back at the checkpoint size: not at the engine's own 1,000 pages, nor never.
        EXPECT_GT(log, checkpoint * 3 / 4);
        EXPECT_LE(log, checkpoint + 2 * cover.size());
    }
}
