/*
 * Checks that a TerminationSignals watcher turns SIGTERM and SIGINT into its received signal, in
 * the order they were sent and on the application's main thread. It also checks that a second
 * watcher cannot watch while the first lives, and that the handlers in place before the watcher
 * come back once it goes. CountingHandlers installs counting handlers first, so a signal the
 * watcher misses cannot end the test program, and the counter shows whether any signal got past
 * the watcher.
 */
#include "foundation/TerminationSignals.h"

#include "support/Wait.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <unistd.h>

using foundation::TerminationSignals;

namespace {

// volatile sig_atomic_t is the type a signal handler may write to; the test reads it after kill
// and raise return.
volatile std::sig_atomic_t previousHandlerCalls = 0;

extern "C" void countCall(int)
{
    // Spelled as an assignment rather than ++, which C++20 deprecates on volatile objects.
    previousHandlerCalls = previousHandlerCalls + 1;
}

// Gives both signals a handler that only counts, so that no signal of this test can end the test
// program, and puts the handlers found back afterwards.
class CountingHandlers {
public:
    CountingHandlers()
    {
        struct sigaction counting {};
        counting.sa_handler = countCall;
        sigemptyset(&counting.sa_mask);
        ::sigaction(SIGTERM, &counting, &term_);
        ::sigaction(SIGINT, &counting, &int_);
        // Reset after installing, since the counter is shared by the whole program and could hold
        // calls from earlier.
        previousHandlerCalls = 0;
    }
    ~CountingHandlers()
    {
        ::sigaction(SIGTERM, &term_, nullptr);
        ::sigaction(SIGINT, &int_, nullptr);
    }
    CountingHandlers(const CountingHandlers &) = delete;
    CountingHandlers &operator=(const CountingHandlers &) = delete;

private:
    // Filled by sigaction with the actions found, which the destructor puts back.
    struct sigaction term_ {};
    struct sigaction int_ {};
};

} // namespace

TEST(TerminationSignalsTest, EachSignalReachesTheEventLoopInOrderAndThePreviousHandlersComeBack)
{
    const CountingHandlers counting;
    std::vector<int> heard;
    // Starts true and is AND-ed on each call, so a single call on another thread leaves it false.
    bool onTheWatchersThread = true;
    {
        TerminationSignals watcher;
        QObject::connect(&watcher, &TerminationSignals::received, [&](int signalNumber) {
            heard.push_back(signalNumber);
            onTheWatchersThread = onTheWatchersThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        ASSERT_TRUE(watcher.isWatching());
        TerminationSignals second;
        EXPECT_FALSE(second.isWatching()) << "one watcher at a time";

        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
        ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
        // The signals are not heard the moment kill returns, so the test waits for both.
        EXPECT_TRUE(testsupport::waitUntil([&] { return heard.size() == 2; }));
        EXPECT_EQ(heard, (std::vector<int>{SIGTERM, SIGINT}));
        EXPECT_TRUE(onTheWatchersThread);
        // Zero means the watcher took both signals and the counting handler never ran.
        EXPECT_EQ(previousHandlerCalls, 0);
    }
    // With the watcher gone, these reach the counting handlers; heard stays at two.
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGINT), 0);
    EXPECT_EQ(previousHandlerCalls, 2) << "the handlers from before the watcher are back";
    EXPECT_EQ(heard.size(), 2u);

    TerminationSignals later;
    EXPECT_TRUE(later.isWatching()) << "a new watcher may come once the last one has gone";
}
