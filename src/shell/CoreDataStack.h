#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace store {
class Error;
class ManagedObjectContext;
class ManagedObjectModel;
class PersistentStoreCoordinator;
}

// The library store of the process: the model "Melodrift", the coordinator over
// Documents/"Melodrift.sqlite" and the one main-thread context. Each is made on its first read and
// kept until the stack goes; nothing is opened before the first read.
//
// A store file that cannot be opened (damaged pages, not a store, written with another model, a
// file that cannot be read) is logged, moved aside under a time-stamped name (kept, with its -wal
// and -shm files) and replaced by a new, empty store. A file that is only busy is never moved.
//
// Damage past the pages that opening reads is looked for too: once the store is open, a thread of
// the stack's own checks every page of it (PersistentStoreCoordinator::checkIntegrity), and any
// later answer of the engine that the file is damaged, on any connection, counts the same, unless
// the connection met it in a store replaced since (a read begun before a replacement). A store
// found damaged while in use is logged once, copied aside under the same kind of name and emptied
// in place (PersistentStoreCoordinator::replaceDamagedStore); the observer then hears Replaced.
// When no store can be opened or made at all (a folder that cannot be written), the stack goes on
// without one: fetches answer nothing and saves write nothing, without a log line each time. A
// failed save is logged and rolled back. Either way the application goes on.
class CoreDataStack {
public:
    enum class Opening {
        Opened,   // the store as it was, or a new one where there was none
        Replaced, // a store that could not be opened was set aside for a new, empty one
        Unusable, // no store could be opened or made; the reason says why
    };
    // Told once, on the thread that first reads the stack, what opening the store found; told
    // Replaced again, on the main thread, after a store found damaged in use was replaced.
    using OpeningObserver = std::function<void(Opening opening, const QString &reason)>;

    explicit CoreDataStack(QString path = storePath());
    ~CoreDataStack();
    CoreDataStack(const CoreDataStack &) = delete;
    CoreDataStack &operator=(const CoreDataStack &) = delete;

    const store::ManagedObjectModel *managedObjectModel();
    store::PersistentStoreCoordinator *persistentStoreCoordinator();
    // The main thread's context; the first read opens the whole stack.
    store::ManagedObjectContext *managedObjectContext();
    // Saves the main context when it has unsaved changes; writes nothing otherwise.
    void saveContext();
    // A new context of its own over the same store, for work off the main thread (the library
    // scan). May be asked for from any thread; used from one thread at a time. Its saves reach the
    // main context and the lists on it.
    std::unique_ptr<store::ManagedObjectContext> newBackgroundContext();

    static QString storePath();
    // Set before the first read.
    void setOpeningObserver(OpeningObserver observer);
    // Runs on the stack's own thread before a store found damaged in use is replaced: stops the
    // work that would go on writing into it (the library scan). Set before the first read.
    void setBeforeReplacing(std::function<void()> hook);
    // How many checks of every page of the store have run to their end. For tests and benchmarks.
    int finishedCheckCount() const;
    // For tests, which hold a report there: runs on the connection's thread as each report of
    // damage arrives, before the stack's own thread hears of it. Set before the first read.
    void setDamageReportHook(std::function<void()> hook);
    // How many reports of damage the stack's own thread has weighed: acted on, or let go as news of
    // a store replaced since. For tests.
    int weighedReportCount() const;
    // False once opening found no usable store.
    bool isUsable();

private:
    struct DamageWatch;

    void opened(Opening opening, const QString &reason);
    void startWatching(const std::shared_ptr<store::PersistentStoreCoordinator> &coordinator);
    void watchStore(const std::stop_token &stop, std::shared_ptr<store::PersistentStoreCoordinator> coordinator);
    void replaceDamaged(store::PersistentStoreCoordinator &coordinator, const store::Error &damage);

    std::shared_ptr<store::PersistentStoreCoordinator> coordinator();
    std::shared_ptr<store::PersistentStoreCoordinator> openCoordinator();

    const QString path_;
    OpeningObserver openingObserver_;
    bool usable_ = true;
    std::mutex mutex_; // the background scan may be the first to ask for the coordinator
    std::shared_ptr<const store::ManagedObjectModel> model_;
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator_;
    std::unique_ptr<store::ManagedObjectContext> context_;
    std::function<void()> beforeReplacing_;
    std::shared_ptr<DamageWatch> damageWatch_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // for the work it queues on the main thread
    std::jthread watcher_; // last: it stops and ends before the rest goes
};
