#pragma once

#include "store/ChangeSet.h"
#include "store/Error.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

namespace store {

class LogCheckpointer;
class ManagedObjectModel;
class SqliteDatabase;
struct ContextChannel;

// Holds the model and the one store file, and passes each context's saves on to the other
// contexts over the same store. Every context has a connection of its own to the file.
class PersistentStoreCoordinator {
public:
    // The page size of store files this coordinator creates.
    static constexpr int kNewStorePageSize = 8192;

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

    // Answers, on the connection's thread, the generation (storeGeneration) of the store that the
    // connection's user works in: the one taken in when its operation began.
    using StoreInUse = std::function<quint64()>;
    // A new connection to the store, for a new context. The engine's every answer that the file is
    // damaged goes to the damage handler, with the generation that storeInUse answers then.
    std::unique_ptr<SqliteDatabase> openConnection(Error *error, StoreInUse storeInUse) const;

    // Told, on whichever thread met it, each time a connection of this coordinator finds the store
    // damaged (a read or write answered SQLITE_CORRUPT or SQLITE_NOTADB), with the generation of
    // the store that the connection met it in: a read begun before a replacement may meet the old
    // store's damage after it, and that damage went with the old store. May be told several times
    // for one damage; the handler decides what to do (see checkIntegrity, replaceDamagedStore).
    using DamageHandler = std::function<void(const Error &damage, quint64 generation)>;
    void setDamageHandler(DamageHandler handler);

    // Reads every page of the store and checks its structure, on a connection of its own, without
    // stopping readers or writers. Answers false only when the store is damaged (*damage tells
    // how); a check that was stopped, or could not read for another reason, answers true. Takes
    // about as long as reading the file; checks `stop` every few thousand steps. Any thread.
    bool checkIntegrity(const std::stop_token &stop, Error *damage) const;

    // Replaces a damaged store with an empty one in place, while contexts use it: the file as it
    // was (with its -wal) is copied to keepAs first, then emptied and given the tables anew. Every
    // context takes it in before its next operation: its objects are let go, its unsaved changes
    // dropped, a save begun over the old store fails, and its listeners are told (ChangeSet::
    // storeReplaced). Any thread; waits for a save under way to end.
    bool replaceDamagedStore(const QString &keepAs, Error *error);
    // How many times the store was replaced; a context compares it with the one it started with.
    quint64 storeGeneration() const { return generation_.load(); }

    void attach(const std::shared_ptr<ContextChannel> &channel);
    // Hands a saved change set to every attached context other than the saver.
    void broadcast(const ContextChannel *source, const ChangeSet &changes);

private:
    bool createSchema(SqliteDatabase &database, Error *error) const;
    bool checkTables(SqliteDatabase &database, bool *empty, Error *error) const;
    bool createTables(SqliteDatabase &database, bool empty, Error *error) const;
    bool makeIndexes(SqliteDatabase &database, Error *error) const;

    void reportDamage(const Error &damage, quint64 generation) const;
    void watchLog(SqliteDatabase &database) const;

    std::shared_ptr<const ManagedObjectModel> model_;
    QString path_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<ContextChannel>> channels_;
    mutable std::mutex damageMutex_;
    DamageHandler damageHandler_;
    std::atomic<quint64> generation_ = 0;
    std::unique_ptr<LogCheckpointer> checkpointer_; // last: its thread reports damage through the members above
};

} // namespace store
