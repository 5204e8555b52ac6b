/*
 * Checks how PersistentStoreCoordinator::addSQLiteStore treats paths it cannot use and what it
 * builds in a store it can. A table of cases prepares each path just before a fresh coordinator
 * tries it. Each case expects failure with a given code, a non-empty message, the path under
 * userInfo key "path", no store attached and the file's bytes unchanged. Other tests cover a
 * context over a coordinator with no store, a self-contradicting model that is refused before any
 * file appears, the WAL journal mode and index names, and an older store that loses indexes the
 * model no longer asks for while keeping its rows.
 */
#include "StoreFixture.h"

#include <QDir>
#include <QFile>

using store::Error;
using store::PersistentStoreCoordinator;

namespace {

// ASSERT_TRUE in a void helper only returns from the helper, so a failed open is recorded and the
// calling test runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Answers an empty array when the path cannot be opened, as for a folder or a missing file, so the
// before-and-after comparison in the first test also holds for those cases.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(CoordinatorTest, FilesThatAreNoStoreOfThisModelAreRefusedWithAReadableError)
{
    QTemporaryDir dir;
    struct Case {
        const char *what;
        std::function<QString()> prepare; // answers the path to open
        Error::Code code;
    };
    const Case cases[] = {
        {"garbage", [&] {
             const QString path = dir.filePath("garbage.sqlite");
             writeFile(path, QByteArray(4096, 'x'));
             return path;
         },
         Error::Code::NotAStore},
        {"another program's database", [&] {
             const QString path = dir.filePath("foreign.sqlite");
             // A real SQLite file whose only table the model knows nothing about: it opens as a
             // database but is expected to fail as IncompatibleModel rather than NotAStore.
             sqlite3 *db = nullptr;
             sqlite3_open(path.toUtf8().constData(), &db);
             sqlite3_exec(db, "CREATE TABLE invoices (id INTEGER, total REAL)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return path;
         },
         Error::Code::IncompatibleModel},
        {"a store of another model", [&] {
             const QString path = dir.filePath("other-model.sqlite");
             store::EntityDescription note("Note");
             note.addAttribute("text", store::AttributeType::Text);
             // The coordinator is a temporary, so it ends with the statement that creates the
             // store, before the test's coordinator opens the same path.
             auto other = std::make_shared<store::ManagedObjectModel>("Notes", std::vector<store::EntityDescription>{note});
             PersistentStoreCoordinator(other).addSQLiteStore(path);
             return path;
         },
         Error::Code::IncompatibleModel},
        {"a folder", [&] { return dir.path(); }, Error::Code::CannotOpen},
        {"a folder that does not exist", [&] { return dir.filePath("missing/store.sqlite"); }, Error::Code::CannotOpen},
    };
    for (const Case &c : cases) {
        const QString path = c.prepare();
        // The bytes taken before the attempt let the last check show that the failed open wrote
        // nothing into the file.
        const QByteArray before = readFile(path);
        PersistentStoreCoordinator coordinator(storetest::makeModel());
        Error error;
        EXPECT_FALSE(coordinator.addSQLiteStore(path, &error)) << c.what;
        EXPECT_EQ(error.code(), c.code) << c.what << ": " << error.description().toStdString();
        EXPECT_FALSE(error.message().isEmpty()) << c.what;
        EXPECT_EQ(error.userInfo().value("path").toString(), path) << c.what;
        EXPECT_FALSE(coordinator.hasStore()) << c.what;
        EXPECT_EQ(readFile(path), before) << c.what << ": the file is left as it was";
    }
}

TEST(CoordinatorTest, AContextWithoutAStoreFailsEveryOperationWithTheReason)
{
    // No store is ever added: the context learns this when it is made, and its fetch then fails
    // with CannotOpen.
    auto coordinator = std::make_shared<PersistentStoreCoordinator>(storetest::makeModel());
    store::ManagedObjectContext context(coordinator);
    EXPECT_FALSE(context.connectionError().isNull());
    Error error;
    EXPECT_FALSE(context.executeFetchRequest(store::FetchRequest("Author"), &error).has_value());
    EXPECT_EQ(error.code(), Error::Code::CannotOpen);
    // The test expects the failed save to leave no pending changes behind, so the inserted Author
    // is not kept for a later save.
    context.insertNewObject("Author");
    EXPECT_FALSE(context.save(&error));
    EXPECT_FALSE(context.hasChanges());
}

TEST(CoordinatorTest, AModelThatContradictsItselfIsRefused)
{
    store::EntityDescription a("A");
    // A's to-one link names the inverse "missing", which B does not have, while B's to-many names
    // A's "b" as its inverse; the pair disagrees, which validate() reports as InvalidModel.
    a.addToOne("b", "B", "missing");
    store::EntityDescription b("B");
    b.addToMany("as", "A", "b");
    auto model = std::make_shared<store::ManagedObjectModel>("Bad", std::vector<store::EntityDescription>{a, b});
    EXPECT_EQ(model->validate().code(), Error::Code::InvalidModel);
    QTemporaryDir dir;
    PersistentStoreCoordinator coordinator(model);
    Error error;
    // addSQLiteStore fails with the same code, and the check that follows expects no file at the
    // path, so the model is judged before anything is written.
    EXPECT_FALSE(coordinator.addSQLiteStore(dir.filePath("bad.sqlite"), &error));
    EXPECT_EQ(error.code(), Error::Code::InvalidModel);
    EXPECT_FALSE(QFile::exists(dir.filePath("bad.sqlite")));
}

namespace {

// The names of the store's own indexes, in order.
QStringList indexesOf(const QString &path)
{
    // Opens its own connection. The callback appends column 0 of each row to the QStringList
    // passed in as the context pointer, and NOT LIKE 'sqlite_%' leaves out the indexes SQLite
    // makes by itself. sqlite3_close runs whether or not the open worked, since a failed open can
    // still hand back a handle.
    sqlite3 *db = nullptr;
    QStringList found;
    if (sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK) {
        sqlite3_exec(
            db, "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY name",
            [](void *list, int, char **values, char **) {
                static_cast<QStringList *>(list)->append(QString::fromUtf8(values[0]));
                return 0;
            },
            &found, nullptr);
    }
    sqlite3_close(db);
    return found;
}

} // namespace

TEST(CoordinatorTest, TheStoreUsesWalModeAndIndexesTheDeclaredKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shelf.sqlite");
    ASSERT_TRUE(PersistentStoreCoordinator(storetest::makeModel()).addSQLiteStore(path));
    const QStringList found = indexesOf(path);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    QString mode;
    sqlite3_exec(
        db, "PRAGMA journal_mode",
        [](void *text, int, char **values, char **) {
            *static_cast<QString *>(text) = QString::fromUtf8(values[0]);
            return 0;
        },
        &mode, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(mode, "wal");
    // Index names are the entity then the key, with "_link" added for to-one link columns, e.g.
    // Book's author link gives Book_author_link; the list is in name order because indexesOf
    // sorts.
    EXPECT_EQ(found, (QStringList{"Author_desk_link", "Author_name", "Book_author_link", "Book_title", "Desk_owner_link"}));
}

namespace {

// A shelf whose books are also indexed by author and title: the model's index starts with the link.
std::shared_ptr<store::ManagedObjectModel> modelWithIndexOnTheLink()
{
    using store::AttributeType;
    store::EntityDescription author(QStringLiteral("Author"));
    author.addAttribute("name", AttributeType::Text).addToMany("books", "Book", "author");
    store::EntityDescription book(QStringLiteral("Book"));
    book.addAttribute("title", AttributeType::Text)
        .addToOne("author", "Author", "books")
        .addIndex({"author", "title"});
    return std::make_shared<store::ManagedObjectModel>("Shelf", std::vector<store::EntityDescription>{author, book});
}

} // namespace

TEST(CoordinatorTest, ALinkThatAnIndexOfTheModelStartsWithGetsNoSecondIndexAndAnOlderStoreLosesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shelf.sqlite");
    // A new store gets only the composite index: there is no separate index for the author link,
    // which the composite already starts with, and none on title, which this model does not
    // declare.
    ASSERT_TRUE(PersistentStoreCoordinator(modelWithIndexOnTheLink()).addSQLiteStore(path));
    EXPECT_EQ(indexesOf(path), (QStringList{"Book_author_title"}));

    // A store made when every link had an index of its own and books had one by title, with a book
    // linked to its author: it loses both indexes the model does not ask for and keeps its rows and links.
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // Adds the two indexes of the old scheme, plus one author and one book whose author column
        // holds 1, the row id the only author gets in an empty table.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE INDEX Book_author_link ON Book (author);"
                               "CREATE INDEX Book_title ON Book (title);"
                               "INSERT INTO Author (name) VALUES ('Ann');"
                               "INSERT INTO Book (title, author) VALUES ('Dunes', 1);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_EQ(indexesOf(path), (QStringList{"Book_author_link", "Book_author_title", "Book_title"}));

    auto coordinator = std::make_shared<PersistentStoreCoordinator>(modelWithIndexOnTheLink());
    // Reopening with the same model drops both extra indexes. The fetches after it show that the
    // author row and the book's link to it survive; value_or turns a failed fetch into a count of
    // 0.
    ASSERT_TRUE(coordinator->addSQLiteStore(path));
    EXPECT_EQ(indexesOf(path), (QStringList{"Book_author_title"}));
    store::ManagedObjectContext context(coordinator);
    const auto authors = context.executeFetchRequest(store::FetchRequest("Author"));
    ASSERT_TRUE(authors.has_value());
    ASSERT_EQ(authors->size(), 1u);
    EXPECT_EQ(context.executeFetchRequest(store::FetchRequest("Book", store::Predicate::equal("author", authors->front())))
                  .value_or(std::vector<store::ManagedObject *>{})
                  .size(),
              1u);
}
