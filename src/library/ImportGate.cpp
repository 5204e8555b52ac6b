#include "library/ImportGate.h"

ImportGate &ImportGate::instance()
{
    static ImportGate gate;
    return gate;
}

ImportGate::SingleTurn::SingleTurn(ImportGate &gate)
    : gate_(gate)
{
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

void ImportGate::lockForScan()
{
    turn_.lock();
}

void ImportGate::unlockForScan()
{
    turn_.unlock();
}

void ImportGate::letSinglesThrough()
{
    if (!singlesWaiting())
        return;
    turn_.unlock();
    {
        std::unique_lock lock(doneMutex_);
        done_.wait(lock, [this] { return waiting_.load() == 0; });
    }
    turn_.lock();
}
