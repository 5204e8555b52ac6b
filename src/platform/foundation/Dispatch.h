#pragma once

#include <functional>

namespace foundation {

// The two queues the application uses: the main queue (the GUI thread's event loop) and the
// global background queue (a thread pool).
class Dispatch {
public:
    // Runs the work later on the main thread, also when called from the main thread.
    static void toMain(std::function<void()> work);
    // Runs the work on the global background queue.
    static void toBackground(std::function<void()> work);
    static bool isMainThread();
};

} // namespace foundation
