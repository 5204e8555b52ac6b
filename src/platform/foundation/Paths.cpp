/*
 * Resolves the application's folders from MELODRIFT_HOME when it is set and non-empty, or else
 * from the standard writable locations. cleanPath drops a trailing slash, so a home of /tmp/h/
 * gives /tmp/h.
 */
#include "foundation/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace foundation {

namespace {
QString home()
{
    // An unset variable and one set to empty both give an empty string here and are treated alike.
    return qEnvironmentVariable("MELODRIFT_HOME");
}
} // namespace

QString Paths::dataDirectory()
{
    const QString root = home();
    if (!root.isEmpty())
        return QDir::cleanPath(root);
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Melodrift");
}

QString Paths::documentsDirectory()
{
    return dataDirectory() + "/Documents";
}

QString Paths::cachesDirectory()
{
    // With a home set, caches go inside the data folder, for example /tmp/h/Caches, so one folder
    // holds everything.
    if (!home().isEmpty())
        return dataDirectory() + "/Caches";
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/Melodrift");
}

QString Paths::settingsFile()
{
    return dataDirectory() + "/settings.json";
}

} // namespace foundation
