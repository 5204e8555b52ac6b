#include "library/ScanCoordinator.h"

#include "library/KnownPaths.h"
#include "store/PersistentStoreCoordinator.h"

#include <QThread>

#include <algorithm>

ScanCoordinator::ScanCoordinator(ImportGate &gate, const TagFileWriter &tagWriter)
    : gate_(gate)
    , tagWriter_(tagWriter)
{
    // The scan's own thread and the main thread keep a core between them.
    workers_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    saver_.setMaxThreadCount(1); // saves are written in the order of their batches
}

ScanCoordinator::~ScanCoordinator()
{
    // A scan still running at exit refers to this object: it stops, rather than running to its end.
    stop();
}

void ScanCoordinator::request(std::shared_ptr<store::PersistentStoreCoordinator> coordinator, const QString &folder)
{
    std::jthread finished;
    {
        const std::lock_guard lock(mutex_);
        requested_ = std::move(coordinator);
        requestedFolder_ = folder;
        if (running_) {
            another_ = true;
            return;
        }
        running_ = true;
        finished = std::move(runner_); // a thread whose scans have ended, or none
        runner_ = std::jthread([this](const std::stop_token &stop) { runWhileAsked(stop); });
        stopSource_ = runner_.get_stop_source();
    }
}

void ScanCoordinator::stop()
{
    {
        std::jthread runner;
        {
            const std::lock_guard lock(mutex_);
            another_ = false;
            runner = std::move(runner_);
        }
        // The thread going asks the scan to stop and waits for its end.
    }
    // The reads and covers the scan left under way end at their next file; none outlives the stop.
    workers_.waitForDone();
    saver_.waitForDone();
}

bool ScanCoordinator::isStopping() const
{
    const std::lock_guard lock(mutex_);
    return running_ && stopSource_.stop_requested();
}

int ScanCoordinator::finishedCount() const
{
    const std::lock_guard lock(mutex_);
    return finished_;
}

bool ScanCoordinator::isRunning() const
{
    const std::lock_guard lock(mutex_);
    return running_;
}

void ScanCoordinator::setBatchHook(FolderScan::BatchHook hook)
{
    const std::lock_guard lock(mutex_);
    batchHook_ = std::move(hook);
}

void ScanCoordinator::runWhileAsked(const std::stop_token &stop)
{
    for (;;) {
        std::shared_ptr<store::PersistentStoreCoordinator> coordinator;
        QString folder;
        FolderScan::BatchHook hook;
        {
            const std::lock_guard lock(mutex_);
            coordinator = requested_;
            folder = requestedFolder_;
            hook = batchHook_;
            another_ = false;
        }
        // Only the scans touch the known paths, one at a time.
        if (!known_ || knownFor_.lock() != coordinator) {
            known_ = std::make_unique<KnownPaths>(coordinator);
            knownFor_ = coordinator;
        }
        const bool ended = !stop.stop_requested()
                           && FolderScan(coordinator, folder, *known_, workers_, saver_, gate_, tagWriter_, stop,
                                      std::move(hook))
                               .run();

        const std::lock_guard lock(mutex_);
        if (ended)
            ++finished_;
        if (!another_ || stop.stop_requested()) {
            running_ = false;
            return;
        }
    }
}
