#pragma once

#include "store/ChangeSet.h"

#include <functional>
#include <mutex>
#include <vector>

namespace store {

// How the saves of other contexts reach a context: the coordinator drops each change set into the
// channel from the saving thread; the context takes them out on its own thread. A main-queue
// context is woken on the main thread so that its listeners hear of the change without delay.
struct ContextChannel {
    std::mutex mutex;
    std::vector<ChangeSet> pending;
    std::function<void()> wake; // called on the saving thread; queues the merge where it belongs
    void *owner = nullptr;      // the context; set and cleared on the context's own thread only
};

} // namespace store
