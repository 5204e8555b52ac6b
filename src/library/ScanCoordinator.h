#pragma once

#include "library/FolderScan.h"

#include <QThreadPool>

#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

class ImportGate;
class KnownPaths;
class TagFileWriter;

namespace store {
class PersistentStoreCoordinator;
}

// The library's scans, one at a time, on a thread of its own. A scan asked for while one runs sets
// a flag; when the running scan ends, one more scan runs for all the requests that came meanwhile.
// A scan can be stopped at any time (see FolderScan). Its owner ends it before the application
// object goes, so that no scan's thread runs on while the process is torn down; the application
// has one, which its delegate owns.
class ScanCoordinator {
public:
    // The scans take their turns with the single imports at the gate, and spare the copies of the
    // writer's tag writes under way when their listings meet them. Both outlive the coordinator.
    ScanCoordinator(ImportGate &gate, const TagFileWriter &tagWriter);
    // Stops a running scan, as stop() does.
    ~ScanCoordinator();
    ScanCoordinator(const ScanCoordinator &) = delete;
    ScanCoordinator &operator=(const ScanCoordinator &) = delete;

    // A scan of the music folder into the coordinator's store; a scan asked for while one runs
    // takes the folder of the latest request.
    void request(std::shared_ptr<store::PersistentStoreCoordinator> coordinator, const QString &folder);
    // Stops the running scan, drops the scans asked for meanwhile and returns once the scan has
    // saved what it recorded and ended, within a fraction of a second (for the application's quit).
    // Later requests start new scans. Not for the scan's thread.
    void stop();
    // Whether a scan runs that was asked to stop.
    bool isStopping() const;

    // How many scans have run to their end; whether one runs or waits.
    int finishedCount() const;
    bool isRunning() const;

    // Called on the scan's thread after each batch is handed to the saver, while the scan holds
    // its import turn (see FolderScan); an empty hook removes it. For tests.
    void setBatchHook(FolderScan::BatchHook hook);

private:
    void runWhileAsked(const std::stop_token &stop);

    ImportGate &gate_;
    const TagFileWriter &tagWriter_;
    mutable std::mutex mutex_;
    QThreadPool workers_;
    QThreadPool saver_;
    std::shared_ptr<store::PersistentStoreCoordinator> requested_;
    QString requestedFolder_;
    std::unique_ptr<KnownPaths> known_;
    std::weak_ptr<store::PersistentStoreCoordinator> knownFor_;
    FolderScan::BatchHook batchHook_;
    bool running_ = false;
    bool another_ = false;
    int finished_ = 0;
    std::stop_source stopSource_; // the running scan's
    std::jthread runner_; // last: it stops and ends before the rest goes
};
