#pragma once

#include <QStringList>

#include <functional>
#include <memory>

namespace foundation {
class Settings;
}
namespace store {
class ManagedObjectContext;
class PersistentStoreCoordinator;
}

// Keeps the library in step with the music folder (settings key "installDirectory"): a scan hands
// every entry whose path no song has yet to the import, and picks up files that arrive while it
// runs. Scans run one at a time in the background; scans asked for while one runs are merged into
// one more scan after it. A scan can be stopped; the next one carries on from what it saved.
class LibraryScanner {
public:
    // Files recorded per save. Small enough that a list shows each song well within half a second
    // of its recording, large enough that a save's fixed cost is shared.
    static constexpr qsizetype filesPerSave = 48;

    // The scan works in background contexts over the store of the given one (see
    // CoreDataStack::newBackgroundContext); their saves reach the main context and its lists. It
    // scans the music folder the given settings name at the time of the request.
    LibraryScanner(std::unique_ptr<store::ManagedObjectContext> backgroundContext,
                   const foundation::Settings &settings);

    // Queues a scan and returns at once.
    void checkDocumentsAndImport();

    // The full path of every entry of the music folder that exists: files of every type, hidden
    // ones and sub-folders (which are not entered), in the order the listing gives; not the tag
    // writer's copies, of which those that no write owns any more are removed. None for an empty
    // folder name.
    static QStringList contentPaths(const QString &folder);
    // The same for the music folder the settings name.
    static QStringList contentPaths(const foundation::Settings &settings);

    // How many scans have run to their end in this process; whether one runs or waits.
    static int finishedScanCount();
    static bool isScanning();

    // Stops a running scan and returns once it has saved what it recorded and ended, within a
    // fraction of a second; the scans asked for meanwhile are dropped. For the application's quit.
    static void stopScanning();
    // Whether a running scan was asked to stop.
    static bool isStopping();

    // Called on the scan's thread after each batch of files is handed to the saver, while the scan
    // holds the import turn (see ImportGate); an empty hook removes it. For tests.
    static void setBatchHook(std::function<void()> hook);

private:
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator_;
    QString folder_;
};
