#include "shell/ApplicationMain.h"

#include "shell/AppDelegate.h"
#include "shell/LaunchArguments.h"

#include "foundation/InstanceChannel.h"
#include "foundation/TerminationSignals.h"
#include "media/NowPlayingService.h"
#include "net/NetworkLifetime.h"
#include "ui/Application.h"
#include "ui/Event.h"
#include "ui/Window.h"

#include <QApplication>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <optional>

namespace {

void handOverFiles(ui::Application &application, const QStringList &paths)
{
    for (const QString &path : paths)
        application.handOverURL(QUrl::fromLocalFile(path));
}

// Said on the error output of the launch the user typed.
void tellUser(const QString &line)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
    std::fflush(stderr);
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
    // Made after the application object and gone before it, with every network thread; the
    // delegate, whose screens stream and download, goes before it.
    const net::NetworkLifetime network;
    QApplication::setApplicationName(QStringLiteral("Melodrift"));
    QApplication::setDesktopFileName(QStringLiteral("melodrift"));
    const LaunchArguments arguments = LaunchArguments::parse(QApplication::arguments());
    QStringList notices;
    const QStringList files = arguments.filesToHandOver(notices);
    for (const QString &notice : std::as_const(notices))
        tellUser(notice);
    // A session logging out or Ctrl-C quits as the user's quit does: the scan stops, the store and
    // the settings are saved (see AppDelegate::willTerminate).
    const foundation::TerminationSignals quitSignals;
    QObject::connect(&quitSignals, &foundation::TerminationSignals::received, &qtApplication, &QCoreApplication::quit);

    // One process per home: a later launch hands its files to the running one, which comes to the
    // front, and ends. The running one tells it which window it shows.
    foundation::InstanceChannel channel;
    channel.setAnswer(LaunchArguments::idiomName(arguments.idiom()));
    switch (channel.claim(files)) {
    case foundation::InstanceChannel::Claim::HandedOver:
        if (const std::optional<QString> notice = arguments.otherWindowNotice(channel.runningInstanceAnswer()))
            tellUser(*notice);
        return 0;
    case foundation::InstanceChannel::Claim::Unanswered:
        return 1;
    case foundation::InstanceChannel::Claim::Running:
        break;
    }

    ui::Application application(arguments.idiom());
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
    handOverFiles(application, files);
    QObject::connect(&channel, &foundation::InstanceChannel::filesReceived, &application,
                     [&](const QStringList &received) {
                         handOverFiles(application, received);
                         raiseWindow(delegate);
                     });
    return QApplication::exec();
}
