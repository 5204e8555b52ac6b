/*
 * A mutex-guarded deque and a draining flag: the first enqueue on an idle queue starts one
 * background drain, which pops and runs jobs until none are left.
 */
#include "foundation/SerialQueue.h"

#include "foundation/Dispatch.h"

namespace foundation {

std::shared_ptr<SerialQueue> SerialQueue::create()
{
    // Built with new because the constructor is private and make_shared could not reach it.
    return std::shared_ptr<SerialQueue>(new SerialQueue);
}

void SerialQueue::enqueue(std::function<void()> job)
{
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (draining_)
            return; // the running drain takes it after the jobs before it
        draining_ = true;
    }
    // The captured shared pointer keeps the queue alive until the drain ends; this requires
    // ownership by a shared_ptr, which create ensures.
    Dispatch::toBackground([self = shared_from_this()] { self->drain(); });
}

void SerialQueue::drain()
{
    for (;;) {
        std::function<void()> job;
        {
            const std::lock_guard lock(mutex_);
            if (jobs_.empty()) {
                // The flag is cleared under the same lock as the empty check, so a later enqueue
                // sees it false and starts a new drain.
                draining_ = false;
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // The job runs unlocked, so it may enqueue more jobs; this same loop takes them.
        job();
    }
}

} // namespace foundation
