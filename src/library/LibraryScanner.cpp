#include "library/LibraryScanner.h"

#include "common/SettingsKeys.h"
#include "foundation/Settings.h"
#include "library/ScanCoordinator.h"
#include "library/TagFileWriter.h"
#include "store/ManagedObjectContext.h"

#include <QDirIterator>
#include <QFileInfo>

LibraryScanner::LibraryScanner(std::unique_ptr<store::ManagedObjectContext> backgroundContext,
                               const foundation::Settings &settings)
    // The context itself is not kept: an idle context would hold every save's news, unread.
    : coordinator_(backgroundContext ? backgroundContext->sharedPersistentStoreCoordinator() : nullptr)
    , folder_(settings.value(settingsKeys::installDirectory))
{
}

void LibraryScanner::checkDocumentsAndImport()
{
    if (coordinator_)
        ScanCoordinator::instance().request(coordinator_, folder_);
}

QStringList LibraryScanner::contentPaths(const foundation::Settings &settings)
{
    return contentPaths(settings.value(settingsKeys::installDirectory));
}

QStringList LibraryScanner::contentPaths(const QString &folder)
{
    QStringList paths;
    if (folder.isEmpty())
        return paths;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        // A link whose target has gone lists but does not exist. The tag writer's copies are songs
        // half-written, never songs; one that no write owns any more is a killed write's leftover,
        // as large as its song, and goes.
        const QString path = QStringLiteral("%1/%2").arg(folder, entries.fileName());
        if (TagFileWriter::isStagedCopy(entries.fileName()))
            TagFileWriter::removeLeftover(path);
        else if (entries.fileInfo().exists())
            paths.append(path);
    }
    return paths;
}

int LibraryScanner::finishedScanCount()
{
    return ScanCoordinator::instance().finishedCount();
}

bool LibraryScanner::isScanning()
{
    return ScanCoordinator::instance().isRunning();
}

void LibraryScanner::stopScanning()
{
    ScanCoordinator::instance().stop();
}

bool LibraryScanner::isStopping()
{
    return ScanCoordinator::instance().isStopping();
}

void LibraryScanner::setBatchHook(std::function<void()> hook)
{
    ScanCoordinator::instance().setBatchHook(std::move(hook));
}
