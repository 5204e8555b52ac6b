/*
 * Splits the command line into an idiom and file arguments. It then turns the files into absolute
 * paths of existing files, with a notice for each one dropped. It also words the note shown when a
 * running instance has the other window.
 */
#include "shell/LaunchArguments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Any name other than "pad", including an empty one or a misspelling, gives Phone.
ui::UserInterfaceIdiom idiomNamed(const QString &name)
{
    return name == QLatin1String("pad") ? ui::UserInterfaceIdiom::Pad : ui::UserInterfaceIdiom::Phone;
}

// Gives the strings the "LaunchArguments" translation context, since this class is not a QObject.
QString tr(const char *text)
{
    return QCoreApplication::translate("LaunchArguments", text);
}

} // namespace

LaunchArguments LaunchArguments::parse(const QStringList &arguments)
{
    LaunchArguments parsed;
    // The loop starts at 1 to skip the program name; a later --idiom overrides an earlier one. For
    // example, ["melodrift", "--idiom", "pad", "a.mp3"] gives Pad, idiomGiven true and files
    // ["a.mp3"], whereas a trailing "--idiom" with no value falls to the else branch and is kept
    // as a file.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--idiom") && i + 1 < arguments.size()) {
            parsed.idiom_ = idiomNamed(arguments[++i]);
            parsed.idiomGiven_ = true;
        } else if (argument.startsWith(QLatin1String("--idiom="))) {
            // "--idiom=pad".mid(8) gives "pad".
            parsed.idiom_ = idiomNamed(argument.mid(int(qstrlen("--idiom="))));
            parsed.idiomGiven_ = true;
        } else {
            parsed.files_.append(argument);
        }
    }
    return parsed;
}

QStringList LaunchArguments::filesToHandOver(QStringList &notices) const
{
    QStringList paths;
    for (const QString &file : files_) {
        const QUrl url = file.contains(QLatin1String("://")) ? QUrl(file) : QUrl::fromLocalFile(file);
        if (!url.isLocalFile()) {
            notices << tr("Melodrift: %1 is not a file on this computer; it was not added to the library.").arg(file);
            continue;
        }
        // Made absolute here, in the folder the launch was typed in: a running instance, and the
        // library's record of the song, know nothing of that folder.
        const QFileInfo info(url.toLocalFile());
        // cleanPath drops "." and ".." steps, so "../a/./b.mp3" typed in /home/u/music becomes
        // /home/u/a/b.mp3.
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        if (!info.exists())
            notices << tr("Melodrift: %1 does not exist; it was not added to the library.").arg(path);
        else if (!info.isFile())
            notices << tr("Melodrift: %1 is not a file; it was not added to the library.").arg(path);
        else
            paths << path;
    }
    return paths;
}

QString LaunchArguments::idiomName(ui::UserInterfaceIdiom idiom)
{
    return idiom == ui::UserInterfaceIdiom::Pad ? QStringLiteral("pad") : QStringLiteral("phone");
}

std::optional<QString> LaunchArguments::otherWindowNotice(const QString &runningIdiomName) const
{
    const QString asked = idiomName(idiom_);
    // For a running "phone" window and "--idiom pad", the message names the phone window as raised
    // and says no pad window opened.
    if (!idiomGiven_ || runningIdiomName.isEmpty() || runningIdiomName == asked)
        return std::nullopt;
    return tr("Melodrift: it is already running with its %1 window, which was brought to the front; no %2 window "
              "opened, as Melodrift runs once at a time. Quit it and start it again with --idiom %2 for the %2 "
              "window.")
        .arg(runningIdiomName, asked);
}
