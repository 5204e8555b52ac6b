#include "library/LibraryScanner.h"

#include "common/SettingsKeys.h"
#include "foundation/Settings.h"
#include "library/ScanCoordinator.h"
#include "library/TagFileWriter.h"
#include "store/ManagedObjectContext.h"

#include <QDirIterator>
#include <QFileInfo>

LibraryScanner::LibraryScanner(ScanCoordinator &scans, std::unique_ptr<store::ManagedObjectContext> backgroundContext,
                               const foundation::Settings &settings)
    : scans_(scans)
    // The context itself is not kept: an idle context would hold every save's news, unread.
    , coordinator_(backgroundContext ? backgroundContext->sharedPersistentStoreCoordinator() : nullptr)
    , folder_(settings.value(settingsKeys::installDirectory))
{
}

void LibraryScanner::checkDocumentsAndImport()
{
    if (coordinator_)
        scans_.request(coordinator_, folder_);
}

QStringList LibraryScanner::contentPaths(const foundation::Settings &settings, const TagFileWriter &tagWriter)
{
    return contentPaths(settings.value(settingsKeys::installDirectory), tagWriter);
}

QStringList LibraryScanner::contentPaths(const QString &folder, const TagFileWriter &tagWriter)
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
            tagWriter.removeLeftover(path);
        else if (entries.fileInfo().exists())
            paths.append(path);
    }
    return paths;
}
