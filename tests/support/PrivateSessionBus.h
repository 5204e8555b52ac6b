#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A message bus of the test's own: a dbus-daemon child listening on a socket in a temporary folder,
// stopped by its process id when the object goes away. DBUS_SESSION_BUS_ADDRESS points at it while
// it lives, so nothing in a test ever reaches the user's own session bus.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // Empty when the daemon did not start.
    QString address() const;

private:
    QTemporaryDir socketDirectory_;
    QProcess daemon_;
    QString address_;
    QByteArray previousAddress_;
    bool hadPreviousAddress_;
};
