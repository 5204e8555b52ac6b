/*
 * Request sets a flag and starts the thread on first use, then wakes it. The thread opens one
 * connection, then waits for the flag, clears it and runs one checkpoint under the pass lock.
 */
#include "store/LogCheckpointer.h"

#include "store/SqliteDatabase.h"

namespace store {

LogCheckpointer::LogCheckpointer(ConnectionFactory openConnection) : openConnection_(std::move(openConnection)) {}

void LogCheckpointer::request()
{
    {
        const std::lock_guard lock(mutex_);
        requested_ = true;
        if (!thread_.joinable())
            thread_ = std::jthread([this](const std::stop_token &stop) { run(stop); });
    }
    wake_.notify_one();
}

void LogCheckpointer::run(const std::stop_token &stop)
{
    const std::unique_ptr<SqliteDatabase> connection = openConnection_();
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // Returns false once a stop is requested, which ends the thread when the jthread is
            // destroyed.
            if (!wake_.wait(lock, stop, [this] { return requested_; }))
                return;
            requested_ = false;
        }
        if (connection) {
            const std::lock_guard pass(passLock_);
            connection->checkpoint();
        }
    }
}

} // namespace store
