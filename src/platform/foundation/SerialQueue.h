#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace foundation {

// Runs jobs one at a time, in the order they were given, off the calling thread: a job given after
// another starts only once that one has returned, so a file written by one and removed by a later
// one is never removed first. The jobs run on the threads of the global background queue, one
// thread at a time. The queue keeps itself alive while it has jobs: an owner may let it go with jobs
// pending, and they still run (a clean-up given last runs last). Any thread may give jobs.
class SerialQueue : public std::enable_shared_from_this<SerialQueue> {
public:
    static std::shared_ptr<SerialQueue> create();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    void enqueue(std::function<void()> job);

private:
    SerialQueue() = default;
    void drain();

    std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
    bool draining_ = false;
};

} // namespace foundation
