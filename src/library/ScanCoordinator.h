#pragma once

#include "library/FolderScan.h"

#include <QThreadPool>

#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

class KnownPaths;

namespace store {
class PersistentStoreCoordinator;
}

// One scan at a time for the whole process, on a thread of its own. A scan asked for while one runs
// sets a flag; when the running scan ends, one more scan runs for all the requests that came
// meanwhile. A scan can be stopped at any time (see FolderScan).
class ScanCoordinator {
public:
    static ScanCoordinator &instance();

    // Stops a running scan, as stop() does.
    ~ScanCoordinator();
    ScanCoordinator(const ScanCoordinator &) = delete;
    ScanCoordinator &operator=(const ScanCoordinator &) = delete;

    // A scan of the music folder into the coordinator's store; a scan asked for while one runs
    // takes the folder of the latest request.
    void request(std::shared_ptr<store::PersistentStoreCoordinator> coordinator, const QString &folder);
    // Stops the running scan, drops the scans asked for meanwhile and returns once the scan has
    // saved what it recorded and ended. Later requests start new scans. Not for the scan's thread.
    void stop();
    // Whether a scan runs that was asked to stop.
    bool isStopping() const;

    int finishedCount() const;
    bool isRunning() const;

    // Called on the scan's thread after each batch is handed to the saver (see FolderScan).
    void setBatchHook(FolderScan::BatchHook hook);

private:
    ScanCoordinator();
    void runWhileAsked(const std::stop_token &stop);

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
