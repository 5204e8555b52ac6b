/*
 * Decides whether an address can be handed to the desktop and hands it on, either to a handler
 * replaceable for the whole process or to QDesktopServices. Web and mail schemes pass without a
 * lookup; any other scheme is looked up in the XDG configuration, first in the mimeapps.list files
 * in order of importance and then in the MimeType lines of installed .desktop files. Environment
 * variables, lists and desktop files are read anew on every lookup, and nothing is kept between
 * calls. openUrlOrAlert builds on openUrl and adds a translated alert when the hand-off fails.
 */
#include "services/UrlOpener.h"

#include "foundation/Log.h"
#include "ui/AlertView.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace services {

namespace {

const QStringList alwaysAllowedSchemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};

UrlOpener::Handler &handler()
{
    // One handler for the whole process, shared by openUrl, openFile and setHandler; it stays
    // empty until something sets one.
    static UrlOpener::Handler current;
    return current;
}

bool isValidScheme(const QString &scheme)
{
    // Applied after the case is lowered, this keeps the scheme to URL scheme characters before the
    // scheme becomes part of a MIME type.
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    return pattern.match(scheme).hasMatch();
}

QString environment(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    // A variable that is unset and one that is set but empty both take the fallback.
    return value.isEmpty() ? fallback : value;
}

QStringList pathList(const char *name, const QString &fallback)
{
    // Empty pieces of a list, as in "/usr/share::/opt/share", are dropped.
    return environment(name, fallback).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString configHome()
{
    return environment("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
}

QString dataHome()
{
    return environment("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
}

QStringList configDirs()
{
    return pathList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
}

QStringList dataDirs()
{
    return pathList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
}

// The applications folders, most important first.
QStringList applicationDirs()
{
    QStringList dirs{dataHome() + QStringLiteral("/applications")};
    for (const QString &dir : dataDirs())
        dirs << dir + QStringLiteral("/applications");
    return dirs;
}

// The mimeapps.list files, most important first; desktop-specific lists come before the plain one
// of the same folder.
QStringList mimeAppsLists()
{
    QStringList folders{configHome()};
    folders << configDirs();
    for (const QString &dir : applicationDirs())
        folders << dir;
    QStringList desktops;
    // With XDG_CURRENT_DESKTOP="ubuntu:GNOME", each folder offers ubuntu-mimeapps.list, then
    // gnome-mimeapps.list, then mimeapps.list.
    for (const QString &desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << desktop.toLower();
    QStringList files;
    for (const QString &folder : folders) {
        for (const QString &desktop : desktops)
            files << folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        files << folder + QStringLiteral("/mimeapps.list");
    }
    return files;
}

// The keys of one [group] of a desktop-entry style file.
QHash<QString, QString> readGroup(const QString &path, const QString &group)
{
    QHash<QString, QString> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    QTextStream in(&file);
    bool inGroup = false;
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any later header ends the group, so the keys of other groups never mix in.
            inGroup = line == header;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line with no "=", or one that starts with it, is ignored; a key given twice keeps its
        // last value.
        if (inGroup && equals > 0)
            entries.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return entries;
}

QStringList splitList(const QString &value)
{
    QStringList items;
    for (const QString &item : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

// Every installed desktop file by its desktop id ("vendor/app.desktop" is "vendor-app.desktop");
// the first folder that has an id wins.
QHash<QString, QString> installedDesktopFiles()
{
    QHash<QString, QString> files;
    for (const QString &dir : applicationDirs()) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = QDir(dir).relativeFilePath(path);
            // The id is the path below the applications folder, with slashes turned into dashes.
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            // Folders come most important first, so a user's own file hides a system file with the
            // same id.
            if (!files.contains(id))
                files.insert(id, path);
        }
    }
    return files;
}

bool isUsableApplication(const QString &path)
{
    const QHash<QString, QString> entry = readGroup(path, QStringLiteral("Desktop Entry"));
    // A file that cannot be read, or has no [Desktop Entry] group, gives an empty entry and is not
    // usable.
    return !entry.isEmpty() && entry.value(QStringLiteral("Hidden")) != QStringLiteral("true");
}

} // namespace

bool UrlOpener::canOpenUrlScheme(const QString &scheme)
{
    const QString name = scheme.toLower();
    if (!isValidScheme(name))
        return false;
    const QString mimeType = QStringLiteral("x-scheme-handler/") + name;
    const QHash<QString, QString> installed = installedDesktopFiles();

    // Associations from the mimeapps.list files: a removal hides the association in every less
    // important file, and in the installed applications' own declarations.
    QSet<QString> removed;
    QStringList candidates;
    for (const QString &list : mimeAppsLists()) {
        if (!QFile::exists(list))
            continue;
        // Both groups add candidates in the order they are read, so associations from more
        // important files are tried first.
        for (const QString &group : {QStringLiteral("Default Applications"), QStringLiteral("Added Associations")})
            for (const QString &id : splitList(readGroup(list, group).value(mimeType)))
                if (!removed.contains(id))
                    candidates << id;
        // Removals are recorded after this file's own additions, so they hide entries only in
        // later, less important files and in the installed declarations checked below.
        for (const QString &id : splitList(readGroup(list, QStringLiteral("Removed Associations")).value(mimeType)))
            removed.insert(id);
    }
    for (const QString &id : candidates) {
        const auto found = installed.constFind(id);
        // An association counts only when its desktop file is installed and not marked hidden.
        if (found != installed.cend() && isUsableApplication(*found))
            return true;
    }
    // When no listed association works, any installed application that is not removed, whose
    // MimeType names the type, is enough.
    for (auto it = installed.cbegin(); it != installed.cend(); ++it) {
        if (removed.contains(it.key()))
            continue;
        const QHash<QString, QString> entry = readGroup(it.value(), QStringLiteral("Desktop Entry"));
        if (entry.value(QStringLiteral("Hidden")) != QStringLiteral("true") &&
            splitList(entry.value(QStringLiteral("MimeType"))).contains(mimeType))
            return true;
    }
    return false;
}

bool UrlOpener::canOpenUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // Web and mail addresses skip the XDG lookup entirely.
    return alwaysAllowedSchemes.contains(scheme) || canOpenUrlScheme(scheme);
}

bool UrlOpener::openUrl(const QUrl &url)
{
    if (!canOpenUrl(url)) {
        foundation::Log::write(QStringLiteral("No application opens addresses of the kind \"%1:\"").arg(url.scheme()));
        return false;
    }
    // A non-empty handler replaces the desktop hand-off entirely, and its answer is returned as it
    // is.
    if (const Handler &current = handler())
        return current(url);
    return QDesktopServices::openUrl(url);
}

bool UrlOpener::openFile(const QString &path)
{
    // Directories and missing paths fail here; the scheme check of openUrl is not applied to
    // files.
    if (!QFileInfo(path).isFile())
        return false;
    // A relative path is resolved against the current directory before it becomes a file address.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (const Handler &current = handler())
        return current(url);
    return QDesktopServices::openUrl(url);
}

bool UrlOpener::openUrlOrAlert(const QUrl &url)
{
    if (openUrl(url))
        return true;
    const auto text = [](const char *source) { return QCoreApplication::translate("UrlOpener", source); };
    const QString scheme = url.scheme().toLower();
    QString title = text("Cannot Open Address");
    QString message = text("No application opens %1.").arg(url.toDisplayString());
    if (scheme == QLatin1String("mailto")) {
        title = text("Cannot Send Mail");
        // For a mailto address the path is the recipient part, shown so that the user can write to
        // it by hand.
        message = text("No mail program took the message. You can write to %1 from any mail program.").arg(url.path());
    } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        title = text("Cannot Open Page");
        message = text("No web browser took the page %1.").arg(url.toDisplayString());
    }
    ui::AlertView::show(title, message, nullptr, text("OK"));
    return false;
}

UrlOpener::Handler UrlOpener::setHandler(Handler replacement)
{
    // The stored handler is moved out before it is overwritten, so the caller gets the one that
    // was in force.
    Handler previous = std::move(handler());
    handler() = std::move(replacement);
    return previous;
}

} // namespace services
