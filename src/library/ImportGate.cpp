/*
 * Single imports count themselves in waiting_ before locking turn_; a scan seeing that count
 * unlocks, sleeps on done_ until the count is zero, then relocks.
 */
#include "library/ImportGate.h"

ImportGate::SingleTurn::SingleTurn(ImportGate &gate)
    : gate_(gate)
{
    // Counted before locking, so a scan holding the turn already sees this import waiting.
    ++gate_.waiting_;
    gate_.turn_.lock();
}

ImportGate::SingleTurn::~SingleTurn()
{
    gate_.turn_.unlock();
    if (--gate_.waiting_ == 0) {
        const std::lock_guard lock(gate_.doneMutex_);
        gate_.done_.notify_all();
    }
}

ImportGate::ScanTurn::ScanTurn(ImportGate &gate)
    : gate_(gate)
{
    gate_.turn_.lock();
}

ImportGate::ScanTurn::~ScanTurn()
{
    gate_.turn_.unlock();
}

void ImportGate::ScanTurn::letSinglesThrough()
{
    if (!singlesWaiting())
        return;
    // Any single that arrives during the wait is counted too, so the scan waits for it as well.
    gate_.turn_.unlock();
    {
        std::unique_lock lock(gate_.doneMutex_);
        gate_.done_.wait(lock, [this] { return gate_.waiting_.load() == 0; });
    }
    gate_.turn_.lock();
}
