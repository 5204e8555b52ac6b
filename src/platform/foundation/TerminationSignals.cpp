/*
 * Makes a non-blocking socket pair, claims the one process-wide write end with a compare-exchange,
 * watches the read end with a QSocketNotifier and installs a handler for SIGTERM and SIGINT that
 * writes each signal's number as one byte. readSignals then drains the socket on the event loop's
 * thread and emits received once per byte. The destructor puts the previous handlers back before
 * it clears the shared write end and closes both ends.
 */
#include "foundation/TerminationSignals.h"

#include "foundation/Log.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace foundation {

namespace {

// Where the handler writes; -1 while no watcher is there. A lock-free atomic may be read in a
// signal handler.
std::atomic<int> signalWriteEnd = -1;
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onTerminationSignal(int signalNumber)
{
    // The write below can change errno, and the interrupted code must find it as it left it.
    const int savedErrno = errno;
    const int fd = signalWriteEnd.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds signals enough to quit on.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

bool install(int signalNumber, struct sigaction *previous)
{
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // An interrupted system call resumes instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(signalNumber, &action, previous) == 0;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
        Log::write(QStringLiteral("Quit signals are not watched: no pipe (%1)").arg(errno));
        return;
    }
    int expected = -1;
    // Only one watcher holds the write end: a second one closes its pair and, with no notifier,
    // reports that it is not watching.
    if (!signalWriteEnd.compare_exchange_strong(expected, ends[1])) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
    install(SIGTERM, &previousTerm_);
    install(SIGINT, &previousInt_);
}

TerminationSignals::~TerminationSignals()
{
    if (!isWatching())
        return;
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    ::sigaction(SIGINT, &previousInt_, nullptr);
    // The handlers are restored first, so no handler can still be writing to the ends closed
    // below.
    signalWriteEnd.store(-1);
    notifier_.reset();
    ::close(readEnd_);
    ::close(writeEnd_);
}

bool TerminationSignals::isWatching() const
{
    return notifier_ != nullptr;
}

void TerminationSignals::readSignals()
{
    unsigned char numbers[16];
    ssize_t count;
    // The socket is non-blocking, so the loop ends when read finds it drained instead of waiting.
    while ((count = ::read(readEnd_, numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received(numbers[i]);
    }
}

} // namespace foundation
