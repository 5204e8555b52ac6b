#pragma once

#include <QObject>

#include <csignal>
#include <memory>

class QSocketNotifier;

namespace foundation {

// Turns SIGTERM and SIGINT (a desktop session logging out, Ctrl-C in a terminal) into the signal
// received, sent on the thread that made the watcher from its event loop, so that the process can
// end the way it ends when the user quits. The signal handler only writes the signal's number to a
// pipe that the event loop watches. One watcher at a time; the handlers it replaced come back when
// it goes.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the pipe could not be made or another watcher is there: the signals then keep
    // their previous handling.
    bool isWatching() const;

signals:
    // One of the watched signals arrived; each arrival is told once, in order.
    void received(int signalNumber);

private:
    void readSignals();

    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
};

} // namespace foundation
