#include "shell/ApplicationMain.h"

#include <QApplication>
#include <QWidget>

#include <csignal>

int applicationMain(int argc, char **argv)
{
    // A write to a closed socket or pipe must fail with an error, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    QWidget window;
    window.resize(320, 568);
    window.show();
    return QApplication::exec();
}
