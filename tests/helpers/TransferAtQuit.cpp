// The application, quitting as soon as one transfer through the network manager that its streams
// and downloads share has ended: the address comes in TRANSFER_AT_QUIT_URL. Says "transferred"
// and how many network threads ran once the transfer ended; ends with status 3, saying why, when a
// network manager or its thread is still there as the application object begins to be destroyed.
#include "shell/ApplicationMain.h"

#include "net/HttpClient.h"
#include "support/NetworkAtQuit.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cstdio>

namespace {

void transferThenQuit()
{
    // Runs as the application object is made; the transfer starts once its loop runs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            QNetworkAccessManager *manager = net::detail::mainManager();
            QNetworkReply *reply =
                manager->get(QNetworkRequest(QUrl(qEnvironmentVariable("TRANSFER_AT_QUIT_URL"))));
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
                std::printf("transferred %d, %d network threads\n", int(reply->error()),
                            testsupport::networkManagerThreadCount());
                std::fflush(stdout);
                reply->deleteLater();
                QCoreApplication::quit();
            });
            testsupport::endProcessIfNetworkOutlivesApplication(manager);
        },
        Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(transferThenQuit)

int main(int argc, char **argv)
{
    return applicationMain(argc, argv);
}
