#pragma once

#include <QStringList>

#include <memory>

namespace store {
class ManagedObjectContext;
class PersistentStoreCoordinator;
}

// Keeps the library in step with the music folder (settings key "installDirectory"): a scan hands
// every entry whose path no song has yet to the import, and picks up files that arrive while it
// runs. Scans run one at a time in the background; scans asked for while one runs are merged into
// one more scan after it.
class LibraryScanner {
public:
    // Files recorded per save. Small enough that a list shows each song well within half a second
    // of its recording, large enough that a save's fixed cost is shared.
    static constexpr qsizetype filesPerSave = 48;

    // The scan works in background contexts over the store of the given one (see
    // CoreDataStack::newBackgroundContext); their saves reach the main context and its lists.
    explicit LibraryScanner(std::unique_ptr<store::ManagedObjectContext> backgroundContext);

    // Queues a scan and returns at once.
    void checkDocumentsAndImport();

    // The full path of every entry of the music folder that exists: files of every type, hidden
    // ones and sub-folders (which are not entered), in the order the listing gives.
    static QStringList contentPaths();

    // How many scans have run to their end in this process; whether one runs or waits.
    static int finishedScanCount();
    static bool isScanning();

private:
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator_;
};
