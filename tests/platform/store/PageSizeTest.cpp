/*
 * Checks that the coordinator gives a fresh store file its own larger page size. It also checks
 * that a file already made with 4096-byte pages keeps that size while it is read and written, and
 * that the write-ahead log stays bounded for both page sizes. Two helpers open the file on raw
 * sqlite connections apart from the coordinator: one reads the page size and one rebuilds the file
 * with other pages. Before each rebuild the fixture's context and coordinator are dropped, and
 * open() brings them back over the same file.
 */
#include "StoreFixture.h"

#include "support/Wait.h"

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
    // Runs even when the open failed, since sqlite3_open can hand back a handle on failure and
    // sqlite3_close accepts null.
    sqlite3_close(db);
    return size;
}

// Rewrites the file with small pages, as a store made before the larger page size would have.
bool rewriteWithPageSize(const QString &path, int pageSize)
{
    sqlite3 *db = nullptr;
    // A new page size only takes effect on an existing file through VACUUM, and not in WAL mode,
    // so the journal goes to DELETE first and back to WAL after.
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
    // Without this the next check could not tell a new file from an older 4096-page one.
    EXPECT_NE(PersistentStoreCoordinator::kNewStorePageSize, 4096);
    EXPECT_EQ(pageSizeOf(path), PersistentStoreCoordinator::kNewStorePageSize);
}

TEST_F(StoreTest, AnOlderStoreKeepsItsPageSizeAndItsData)
{
    author("Ann", 1950);
    ASSERT_TRUE(context->save());
    // Both are released so the rewrite runs with no connection of the store still open on the
    // file.
    context.reset();
    coordinator.reset();
    ASSERT_TRUE(rewriteWithPageSize(path, 4096));
    ASSERT_EQ(pageSizeOf(path), 4096);

    open();
    // 200 KiB is 204800 bytes, 50 pages of 4096.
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
    // Reading back and saving a large value must not have changed the page size.
    EXPECT_EQ(pageSizeOf(path), 4096);
}

// The log is counted in bytes, so a store of either page size copies it back alike.
class LogCheckpointTest : public StoreTest, public ::testing::WithParamInterface<int> {
protected:
    // 32 * 1024 * 1024 is 33554432 bytes.
    static constexpr qint64 checkpoint = 32 * 1024 * 1024; // the most the log holds
    const QByteArray cover = QByteArray(1024 * 1024, 'c');

    void SetUp() override
    {
        StoreTest::SetUp();
        // The fixture's new file already has the large size, so only the other parameter needs a
        // rewrite.
        if (GetParam() != PersistentStoreCoordinator::kNewStorePageSize) {
            context.reset();
            coordinator.reset();
            ASSERT_TRUE(rewriteWithPageSize(path, GetParam()));
            open();
        }
        ASSERT_EQ(pageSizeOf(path), GetParam());
    }

    void saveCovers(qint64 bytes)
    {
        // One 1 MiB cover per new book and save, so bytes rounds up to whole covers: 48 MiB is 48
        // saves.
        for (qint64 written = 0; written < bytes; written += cover.size()) {
            book(QStringLiteral("Dunes"))->setValueForKey(cover, "cover");
            ASSERT_TRUE(context->save());
        }
    }
};

TEST_P(LogCheckpointTest, SavesWithoutAPauseNeverGrowTheLogPastTheCheckpointSize)
{
    // The log file keeps the size of the most it held.
    saveCovers(checkpoint * 3 / 2);
    // Two covers of slack past the checkpoint: 32 MiB plus 2 MiB.
    EXPECT_LE(QFileInfo(path + QStringLiteral("-wal")).size(), checkpoint + 2 * cover.size());
}

TEST_P(LogCheckpointTest, ALogOfAQuarterOfTheCheckpointSizeIsCopiedBackWithoutAnotherSave)
{
    // 8 MiB plus 4 MiB, or 12 saves; the store file must grow to at least this.
    const qint64 saved = checkpoint / 4 + 4 * cover.size();
    saveCovers(saved);
    // The covers reach the store file itself, while no one saves and well before the log is full.
    EXPECT_TRUE(testsupport::waitUntil([&] { return QFileInfo(path).size() >= saved; }, 10000))
        << "the store file holds " << QFileInfo(path).size() << " bytes";
    EXPECT_LT(QFileInfo(path + QStringLiteral("-wal")).size(), checkpoint);
}

// Each run is named after its page size, e.g. Pages4096.
INSTANTIATE_TEST_SUITE_P(PageSizes, LogCheckpointTest,
                         ::testing::Values(PersistentStoreCoordinator::kNewStorePageSize, 4096),
                         [](const ::testing::TestParamInfo<int> &pages) { return "Pages" + std::to_string(pages.param); });
