#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

// Takes turns for the store work of the imports that share it, so that no two imports decide about
// the same file at once. A scan keeps the turn from batch to batch; a single import waits for it, and
// the scan hands it over between two batches as soon as one waits. The application has one, which
// its scans and its single imports share; it outlives every turn taken at it. Safe on any thread.
class ImportGate {
public:
    ImportGate() = default;
    ImportGate(const ImportGate &) = delete;
    ImportGate &operator=(const ImportGate &) = delete;

    // How many single imports wait for their turn.
    int singlesWaiting() const { return waiting_.load(); }

    // The turn of one single import, for its lifetime.
    class SingleTurn {
    public:
        explicit SingleTurn(ImportGate &gate);
        ~SingleTurn();
        SingleTurn(const SingleTurn &) = delete;
        SingleTurn &operator=(const SingleTurn &) = delete;

    private:
        ImportGate &gate_;
    };

    // The turn of a scan, for its lifetime.
    class ScanTurn {
    public:
        explicit ScanTurn(ImportGate &gate);
        ~ScanTurn();
        ScanTurn(const ScanTurn &) = delete;
        ScanTurn &operator=(const ScanTurn &) = delete;

        bool singlesWaiting() const { return gate_.singlesWaiting() > 0; }
        // With the scan's own work settled: lets every waiting single import through, then takes
        // the turn back.
        void letSinglesThrough();

    private:
        ImportGate &gate_;
    };

private:
    std::mutex turn_;
    std::atomic<int> waiting_ = 0;
    std::mutex doneMutex_;
    std::condition_variable done_;
};
