#pragma once

#include <QString>

#include <memory>
#include <mutex>

namespace store {
class ManagedObjectContext;
class ManagedObjectModel;
class PersistentStoreCoordinator;
}

// The library store of the process: the model "Melodrift", the coordinator over
// Documents/"Melodrift.sqlite" and the one main-thread context. Each is made on its first read and
// kept until the stack goes; nothing is opened before the first read.
//
// A store file that cannot be opened (damaged, or written with another model) is logged, moved
// aside under a time-stamped name (kept, with its -wal and -shm files) and replaced by a new, empty
// store; a failed save is logged and rolled back. Either way the application goes on.
class CoreDataStack {
public:
    CoreDataStack();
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

private:
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator();
    std::shared_ptr<store::PersistentStoreCoordinator> openCoordinator();

    std::mutex mutex_; // the background scan may be the first to ask for the coordinator
    std::shared_ptr<const store::ManagedObjectModel> model_;
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator_;
    std::unique_ptr<store::ManagedObjectContext> context_;
};
