#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace store {

class SqliteDatabase;

// Copies a store's log back into its file on a thread of its own, when asked, so that the
// connection whose save grew the log does not wait for the disk. Each pass copies what the log
// holds and no reader still needs, without stopping readers or writers; requests that come while
// a pass runs make one more pass after it. The thread starts with the first request and ends with
// the object, after the pass under way.
class LogCheckpointer {
public:
    // Opens the connection the passes use, on the first request; a pass without one does nothing.
    using ConnectionFactory = std::function<std::unique_ptr<SqliteDatabase>()>;
    explicit LogCheckpointer(ConnectionFactory openConnection);
    LogCheckpointer(const LogCheckpointer &) = delete;
    LogCheckpointer &operator=(const LogCheckpointer &) = delete;

    // Any thread; returns at once.
    void request();
    // Held by the passes: whoever must read the file while nothing is copied into it takes it.
    std::mutex &passLock() { return passLock_; }

private:
    void run(const std::stop_token &stop);

    ConnectionFactory openConnection_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    bool requested_ = false;
    std::mutex passLock_;
    std::jthread thread_; // last: goes first, stopped and joined, before the members it uses
};

} // namespace store
