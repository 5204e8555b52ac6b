// A process that ends while its library scan runs: usage: scan_at_exit FOLDER STORE
// Scans FOLDER into the store file STORE and, once the scan has handed its first batch to the
// saver, returns from main without stopping the scan itself. The scan is held after that batch
// until it is asked to stop (for at most 20 seconds). Prints "ended" on the way out.
#include "common/SettingsKeys.h"
#include "foundation/Paths.h"
#include "foundation/Settings.h"
#include "library/ImportGate.h"
#include "library/LibraryScanner.h"
#include "library/ScanCoordinator.h"
#include "library/TagFileWriter.h"
#include "library/model/MelodriftModel.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    // Made before the scans, so it outlives them.
    foundation::Settings settings(foundation::Paths::settingsFile());
    settings.setValue(settingsKeys::installDirectory, arguments[1]);
    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(MelodriftModel::create());
    if (!coordinator->addSQLiteStore(arguments[2]))
        return 3;

    // The scans of the process, as the application's are: they end on the way out of main, before
    // the application object.
    ImportGate gate;
    TagFileWriter tagWriter;
    ScanCoordinator scans(gate, tagWriter);

    // Static: the hook may still run while the locals of main go.
    static std::atomic<int> batches = 0;
    scans.setBatchHook([&scans] {
        if (++batches > 1)
            return;
        const QDeadlineTimer deadline(20000);
        while (!scans.isStopping() && !deadline.hasExpired())
            QThread::yieldCurrentThread();
    });
    LibraryScanner(scans,
                   std::make_unique<store::ManagedObjectContext>(
                       coordinator, store::ManagedObjectContext::ConcurrencyType::PrivateQueue),
                   settings)
        .checkDocumentsAndImport();
    const QDeadlineTimer deadline(30000);
    while (batches == 0 && !deadline.hasExpired())
        QThread::msleep(1);
    std::puts("ended");
    std::fflush(stdout);
    return batches == 0 ? 4 : 0;
}
