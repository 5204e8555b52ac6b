#pragma once

#include <QStringList>

#include <memory>

class ScanCoordinator;
class TagFileWriter;

namespace foundation {
class Settings;
}
namespace store {
class ManagedObjectContext;
class PersistentStoreCoordinator;
}

// Keeps the library in step with the music folder (settings key "installDirectory"): a scan hands
// every entry whose path no song has yet to the import, and picks up files that arrive while it
// runs. Scans run one at a time in the background (ScanCoordinator, which also answers whether one
// runs and stops it); scans asked for while one runs are merged into one more scan after it. A scan
// can be stopped; the next one carries on from what it saved.
class LibraryScanner {
public:
    // Files recorded per save. Small enough that a list shows each song well within half a second
    // of its recording, large enough that a save's fixed cost is shared.
    static constexpr qsizetype filesPerSave = 48;

    // The scan runs on the given coordinator's thread, in background contexts over the store of
    // the given one (see CoreDataStack::newBackgroundContext); their saves reach the main context
    // and its lists. It scans the music folder that the given settings name when it is made.
    LibraryScanner(ScanCoordinator &scans, std::unique_ptr<store::ManagedObjectContext> backgroundContext,
                   const foundation::Settings &settings);

    // Queues a scan and returns at once.
    void checkDocumentsAndImport();

    // The full path of every entry of the music folder that exists: files of every type, hidden
    // ones and sub-folders (which are not entered), in the order the listing gives; not the tag
    // writer's copies, of which those that no write owns any more are removed (never one of the
    // given writer's writes under way). None for an empty folder name.
    static QStringList contentPaths(const QString &folder, const TagFileWriter &tagWriter);
    // The same for the music folder the settings name.
    static QStringList contentPaths(const foundation::Settings &settings, const TagFileWriter &tagWriter);

private:
    ScanCoordinator &scans_;
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator_;
    QString folder_;
};
