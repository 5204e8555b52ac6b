#pragma once

#include "support/Wait.h"

#include <QFuture>
#include <QtConcurrent>

// Runs a blocking lookup on a worker thread while the main thread keeps serving the fake servers.
template <typename Lookup>
auto runOffMainThread(Lookup lookup, int timeoutMs = 10000)
{
    QFuture<decltype(lookup())> future = QtConcurrent::run(lookup);
    testsupport::waitUntil([&] { return future.isFinished(); }, timeoutMs);
    return future.result();
}
