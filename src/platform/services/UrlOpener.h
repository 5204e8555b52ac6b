#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace services {

// Hands addresses to the desktop: web and mail addresses always, other schemes only when the
// desktop has an application registered for them. Tests replace the hand-off so nothing really opens.
class UrlOpener {
public:
    using Handler = std::function<bool(const QUrl &url)>;

    // Answers whether the address was handed on.
    static bool openUrl(const QUrl &url);
    // The same, and when nothing took the address the user is told so in an alert that names what
    // is missing (a mail program, a web browser) and the address.
    static bool openUrlOrAlert(const QUrl &url);
    static bool canOpenUrl(const QUrl &url);
    // Hands a local file to the desktop's application for its type (an audio file to the music
    // player the user chose); false when there is no such file or nothing took it. The test
    // handler hears of it as a file address.
    static bool openFile(const QString &path);
    // Whether an application is registered for x-scheme-handler/<scheme> in the XDG desktop
    // configuration (mimeapps.list files and the MimeType of installed .desktop files).
    static bool canOpenUrlScheme(const QString &scheme);
    // An empty handler restores the desktop hand-off. Answers the previous handler.
    static Handler setHandler(Handler handler);
};

} // namespace services
