#pragma once

#include "store/ChangeSet.h"
#include "store/Error.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

namespace store {

class ManagedObjectModel;
class SqliteDatabase;
struct ContextChannel;

// Holds the model and the one store file, and passes each context's saves on to the other
// contexts over the same store. Every context has a connection of its own to the file.
class PersistentStoreCoordinator {
public:
    // The page size of store files this coordinator creates.
    static constexpr int kNewStorePageSize = 32768;

    explicit PersistentStoreCoordinator(std::shared_ptr<const ManagedObjectModel> model);
    ~PersistentStoreCoordinator();
    PersistentStoreCoordinator(const PersistentStoreCoordinator &) = delete;
    PersistentStoreCoordinator &operator=(const PersistentStoreCoordinator &) = delete;

    const ManagedObjectModel &managedObjectModel() const { return *model_; }

    // Opens (or creates) the SQLite store at path and makes its tables and indexes. Fails with
    // NotAStore for a damaged or non-database file, IncompatibleModel for a store of another model,
    // CannotOpen when the file cannot be opened or created. Only one store per coordinator.
    bool addSQLiteStore(const QString &path, Error *error = nullptr);
    bool hasStore() const { return !path_.isEmpty(); }
    const QString &storePath() const { return path_; }

    // A new connection to the store, for a new context.
    std::unique_ptr<SqliteDatabase> openConnection(Error *error) const;

    void attach(const std::shared_ptr<ContextChannel> &channel);
    // Hands a saved change set to every attached context other than the saver.
    void broadcast(const ContextChannel *source, const ChangeSet &changes);

private:
    bool createSchema(SqliteDatabase &database, Error *error) const;
    bool checkTables(SqliteDatabase &database, bool *empty, Error *error) const;
    bool createTables(SqliteDatabase &database, bool empty, Error *error) const;

    std::shared_ptr<const ManagedObjectModel> model_;
    QString path_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<ContextChannel>> channels_;
};

} // namespace store
