#include "shell/ApplicationMain.h"

#include "shell/AppDelegate.h"

#include "foundation/InstanceChannel.h"
#include "foundation/TerminationSignals.h"
#include "media/NowPlayingService.h"
#include "ui/Application.h"
#include "ui/Event.h"
#include "ui/Window.h"

#include <QApplication>
#include <QUrl>

#include <csignal>

namespace {

struct LaunchArguments {
    ui::UserInterfaceIdiom idiom = ui::UserInterfaceIdiom::Phone;
    QStringList files;
};

// melodrift [--idiom phone|pad] [FILE...]
LaunchArguments parseArguments(const QStringList &arguments)
{
    LaunchArguments parsed;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--idiom") && i + 1 < arguments.size()) {
            parsed.idiom = arguments[++i] == QLatin1String("pad") ? ui::UserInterfaceIdiom::Pad
                                                                 : ui::UserInterfaceIdiom::Phone;
        } else if (argument.startsWith(QLatin1String("--idiom="))) {
            parsed.idiom = argument.endsWith(QLatin1String("=pad")) ? ui::UserInterfaceIdiom::Pad
                                                                    : ui::UserInterfaceIdiom::Phone;
        } else {
            parsed.files.append(argument);
        }
    }
    return parsed;
}

void handOverFiles(ui::Application &application, const QStringList &files)
{
    for (const QString &file : files) {
        const QUrl url = file.contains(QLatin1String("://")) ? QUrl(file) : QUrl::fromLocalFile(file);
        application.handOverURL(url);
    }
}

void raiseWindow(const AppDelegate &delegate)
{
    if (ui::Window *window = delegate.window()) {
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
}

} // namespace

void connectRemoteControls(media::NowPlayingService &nowPlaying, ui::Application &application)
{
    QObject::connect(&nowPlaying, &media::NowPlayingService::remoteControlReceived, &application,
                     [&application](media::RemoteControlSubtype subtype) {
                         application.sendRemoteControlEvent(
                             {ui::Event::Type::RemoteControl, static_cast<ui::Event::Subtype>(subtype)});
                     });
}

int applicationMain(int argc, char **argv)
{
    // A write to a closed socket or pipe must fail with an error, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Melodrift"));
    QApplication::setDesktopFileName(QStringLiteral("melodrift"));
    const LaunchArguments arguments = parseArguments(QApplication::arguments());
    // A session logging out or Ctrl-C quits as the user's quit does: the scan stops, the store and
    // the settings are saved (see AppDelegate::willTerminate).
    const foundation::TerminationSignals quitSignals;
    QObject::connect(&quitSignals, &foundation::TerminationSignals::received, &qtApplication, &QCoreApplication::quit);

    // One process per home: a later launch hands its files to the running one and ends.
    foundation::InstanceChannel channel;
    switch (channel.claim(arguments.files)) {
    case foundation::InstanceChannel::Claim::HandedOver:
        return 0;
    case foundation::InstanceChannel::Claim::Unanswered:
        return 1;
    case foundation::InstanceChannel::Claim::Running:
        break;
    }

    ui::Application application(arguments.idiom);
    // The desktop's media controls: the bus name can be held once per process, so this is the one
    // service, made before the delegate that hands it to the playback and gone after it.
    media::NowPlayingService nowPlaying;
    AppDelegate delegate(nowPlaying);
    application.setDelegate(&delegate);

    connectRemoteControls(nowPlaying, application);
    QObject::connect(&nowPlaying, &media::NowPlayingService::raiseRequested, &delegate,
                     [&delegate] { raiseWindow(delegate); });
    nowPlaying.start();

    application.launch();
    handOverFiles(application, arguments.files);
    QObject::connect(&channel, &foundation::InstanceChannel::filesReceived, &application,
                     [&](const QStringList &files) {
                         handOverFiles(application, files);
                         raiseWindow(delegate);
                     });
    return QApplication::exec();
}
