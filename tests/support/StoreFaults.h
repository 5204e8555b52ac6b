#pragma once

#include <QString>

#include <atomic>
#include <mutex>
#include <string>

namespace testsupport {

// A file layer put in front of the system's under SQLite, for the whole test program, which passes
// everything through until told to make the files of one store fail: reads (every read transaction
// is refused, as for a store held or replaced under its connections) or writes (every write answers
// that the disk is full, as SQLite hears ENOSPC). Only connections opened after install() go
// through it, so a test installs it before it makes its store.
class StoreFaults {
public:
    static StoreFaults &install();

    // The store whose files (with its log) fail; the faults below are off until set.
    void watch(const QString &storePath);
    // Refuses the next `count` read transactions (-1: every one until cleared).
    void failReads(int count = -1) { readsToFail_ = count; }
    void failWrites(bool on) { writesFail_ = on; }
    void clear()
    {
        readsToFail_ = 0;
        writesFail_ = false;
    }

    int failedReads() const { return failedReads_; }
    int failedWrites() const { return failedWrites_; }

    // For the file layer's callbacks.
    bool watches(const char *fileName) const;
    bool refuseRead();
    bool refuseWrite();

private:
    StoreFaults() = default;

    mutable std::mutex mutex_;
    std::string watched_;
    std::atomic<int> readsToFail_ = 0;
    std::atomic<bool> writesFail_ = false;
    std::atomic<int> failedReads_ = 0;
    std::atomic<int> failedWrites_ = 0;
};

} // namespace testsupport
