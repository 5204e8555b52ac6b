/*
 * Starts a dbus-daemon of the test's own on a socket in a temporary folder, reads the address it
 * prints and exports it. On destruction, the earlier variable is restored before the daemon is
 * stopped.
 */
#include "support/PrivateSessionBus.h"

#include "support/Wait.h"

#include <csignal>

// The earlier value is taken in the initialiser list, before the body overwrites the variable.
PrivateSessionBus::PrivateSessionBus()
    : previousAddress_(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    , hadPreviousAddress_(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
{
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                   QStringLiteral("--address=unix:dir=") + socketDirectory_.path()});
    if (!daemon_.waitForStarted(5000))
        return;
    // If the daemon ended or the wait ran out before printing, the read line is empty, and the
    // variable is set to an empty address.
    testsupport::waitUntil([this] { return daemon_.canReadLine() || daemon_.state() == QProcess::NotRunning; });
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
}

PrivateSessionBus::~PrivateSessionBus()
{
    // The variable is restored first, even when the daemon never started.
    if (hadPreviousAddress_)
        qputenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (daemon_.state() == QProcess::NotRunning)
        return;
    daemon_.terminate(); // SIGTERM to the daemon's process id
    if (!daemon_.waitForFinished(5000))
        daemon_.kill();
}

QString PrivateSessionBus::address() const
{
    return address_;
}
