// The demo catalogue: writes a small library of tagged MP3 files into a cache folder and serves it
// on 127.0.0.1 as the catalogue server, the three MP3 sites and the file host. It prints the
// settings that point the application at it, one "key=value" line each, then "ready"; request
// lines go to standard error. Runs until interrupted.
#include "DemoBackend.h"
#include "DemoLibrary.h"
#include "DemoServer.h"

#include "foundation/Paths.h"
#include "foundation/Settings.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QUrl>

#include <cstdio>
#include <optional>

namespace {

std::optional<quint16> portFrom(const QString &text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port > 65535)
        return std::nullopt;
    return quint16(port);
}

bool canListenOn(quint16 port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

// A setting the user pointed at a real server is left alone; an empty one, or one left by an
// earlier demo run, is pointed at this one.
void pointSettingAtDemo(foundation::Settings &settings, const QString &key, const QString &value)
{
    const QString current = settings.stringForKey(key);
    const QString host = QUrl(current).host();
    if (current.isEmpty() || host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost"))
        settings.setString(key, value);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("melodrift-demo-catalogue"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves a demo music catalogue on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (default: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(portOption);
    const QCommandLineOption configureOption(
        QStringLiteral("configure"),
        QStringLiteral("Also write the settings into the application's settings file (MELODRIFT_HOME), except "
                       "for addresses the user set to a server other than 127.0.0.1."));
    parser.addOption(configureOption);
    parser.process(app);

    const std::optional<quint16> port = portFrom(parser.value(portOption));
    if (!port) {
        std::fprintf(stderr, "--port needs a number from 0 to 65535\n");
        return 2;
    }
    if (!canListenOn(*port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", unsigned(*port));
        return 1;
    }

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/library");
    const DemoLibrary library(folder);
    if (!library.writeFiles())
        return 1;
    const DemoServer server(library, *port);
    const DemoBackend backend(library, server.baseAddress());

    std::fprintf(stderr, "demo catalogue at %s: %lld albums, %d tracks in %s\n", qPrintable(server.baseAddress()),
                 static_cast<long long>(library.albums().size()), library.trackCount(), qPrintable(folder));
    // Read only when asked to configure, so a plain run never touches the application's file.
    std::optional<foundation::Settings> applicationSettings;
    if (parser.isSet(configureOption))
        applicationSettings.emplace(foundation::Paths::settingsFile());
    for (const auto &[key, value] : server.settings() + backend.settings()) {
        std::printf("%s=%s\n", qPrintable(key), qPrintable(value));
        if (applicationSettings)
            pointSettingAtDemo(*applicationSettings, key, value);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
