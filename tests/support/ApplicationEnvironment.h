#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

// The environment a test starts the real application in: its own home, no display, and no remote
// controls on the user's session bus.
inline QProcessEnvironment applicationEnvironment(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MELODRIFT_HOME", home);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    return environment;
}

} // namespace testsupport
