/*
 * Every call holds the one mutex, so add, remove and contains on different threads never reach the
 * set at the same time.
 */
#include "library/CopiesUnderWay.h"

void CopiesUnderWay::add(const QString &path)
{
    const std::lock_guard lock(mutex_);
    paths_.insert(path);
}

void CopiesUnderWay::remove(const QString &path)
{
    const std::lock_guard lock(mutex_);
    paths_.erase(path);
}

bool CopiesUnderWay::contains(const QString &path) const
{
    const std::lock_guard lock(mutex_);
    return paths_.contains(path);
}
