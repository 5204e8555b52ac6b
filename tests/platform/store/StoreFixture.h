/*
 * Shared fixture for the store tests. Each test gets a new temporary folder, a coordinator over
 * the model built here with an SQLite store at shelf.sqlite, and one main context. Helpers insert
 * authors and books into that context without saving, fetch with an optional sort and run raw SQL
 * on a separate connection. open() and reopen() drop and rebuild the coordinator and context over
 * the same file, so saved data is read back fresh.
 */
#pragma once

#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/ManagedObjectModel.h"
#include "store/PersistentStoreCoordinator.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace storetest {

// A small model of its own: authors with books (one-to-many) and a desk each (one-to-one).
inline std::shared_ptr<store::ManagedObjectModel> makeModel()
{
    using store::AttributeType;
    // Each relationship names its inverse: books and author point at each other, as do desk and
    // owner.
    store::EntityDescription author(QStringLiteral("Author"));
    author.addAttribute("name", AttributeType::Text)
        .addAttribute("born", AttributeType::Integer)
        .addAttribute("portrait", AttributeType::Data)
        .addToMany("books", "Book", "author")
        .addToOne("desk", "Desk", "owner")
        .addIndex({"name"});
    store::EntityDescription book(QStringLiteral("Book"));
    book.addAttribute("title", AttributeType::Text)
        .addAttribute("pages", AttributeType::Integer)
        .addAttribute("cover", AttributeType::Data)
        .addToOne("author", "Author", "books")
        .addIndex({"title"});
    store::EntityDescription desk(QStringLiteral("Desk"));
    desk.addAttribute("label", AttributeType::Text).addToOne("owner", "Author", "desk");
    // The model holds three entities: Author, Book and Desk.
    return std::make_shared<store::ManagedObjectModel>("Shelf", std::vector<store::EntityDescription>{author, book, desk});
}

// A store file in a temporary folder with a main context over it.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder and the store file in it are removed when the fixture is destroyed.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("shelf.sqlite");
        open();
    }

    void open()
    {
        // A new model and coordinator each time, so a reopen rebuilds the whole stack.
        coordinator = std::make_shared<store::PersistentStoreCoordinator>(makeModel());
        store::Error error;
        // An ASSERT failure here returns only from open(), not from the calling test.
        ASSERT_TRUE(coordinator->addSQLiteStore(path, &error)) << error.description().toStdString();
        context = std::make_unique<store::ManagedObjectContext>(coordinator);
    }

    void reopen()
    {
        // The context holds a share of the coordinator, so it goes first and the coordinator reset
        // then ends it.
        context.reset();
        coordinator.reset();
        open();
    }

    store::ManagedObject *author(const QString &name, qint64 born = 0)
    {
        store::ManagedObject *object = context->insertNewObject("Author");
        object->setValueForKey(name, "name");
        // born defaults to 0, so every author made here has a value for it.
        object->setValueForKey(born, "born");
        return object;
    }

    // pages defaults to 100; the author link is only set when a writer is given.
    store::ManagedObject *book(const QString &title, store::ManagedObject *writer = nullptr, qint64 pages = 100)
    {
        store::ManagedObject *object = context->insertNewObject("Book");
        object->setValueForKey(title, "title");
        object->setValueForKey(pages, "pages");
        if (writer)
            object->setObjectForKey(writer, "author");
        return object;
    }

    std::vector<store::ManagedObject *> fetch(const QString &entity, const store::Predicate &predicate = {},
                                              const QString &sortKey = QString(), bool ascending = true)
    {
        store::FetchRequest request(entity, predicate);
        if (!sortKey.isEmpty())
            request.sortDescriptors.push_back({sortKey, ascending});
        store::Error error;
        auto result = context->executeFetchRequest(request, &error);
        EXPECT_TRUE(result.has_value()) << error.description().toStdString();
        // On failure the error is recorded and an empty list returned, so the test goes on.
        return result.value_or(std::vector<store::ManagedObject *>());
    }

    static QStringList texts(const std::vector<store::ManagedObject *> &objects, const QString &key)
    {
        QStringList list;
        for (const store::ManagedObject *object : objects)
            list << object->valueForKey(key).toString();
        return list;
    }

    // Runs SQL on a connection of its own, as another program touching the file would.
    void rawSql(const QString &sql) const
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        char *message = nullptr;
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
        // The message is copied before sqlite3_free releases it.
        const QString text = message ? QString::fromUtf8(message) : QString();
        sqlite3_free(message);
        sqlite3_close(db);
        // Closed before asserting, so a failed statement still releases the connection.
        ASSERT_EQ(rc, SQLITE_OK) << text.toStdString();
    }

    QTemporaryDir dir;
    QString path;
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator;
    // Declared after coordinator, so it is destroyed first.
    std::unique_ptr<store::ManagedObjectContext> context;
};

} // namespace storetest
