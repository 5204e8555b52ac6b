// Times downloads through the download list against curl fetching the same files.
//
//   download [COUNT] [MEGABYTES]     (defaults: 20 files of 20 MB)
//
// Writes COUNT MP3 files of MEGABYTES each, serves them from a file server on 127.0.0.1 that runs
// on a thread of its own (reading from disk, so the server adds nothing to this process's memory
// in proportion to the files), then prints: the throughput of the download list running 4
// downloads at a time (each checked, named in a music folder and recorded in a library store as
// the application does), the throughput of curl fetching the same files 4 at a time in this run, their ratio, the
// peak resident memory, and the longest gap of a 1 ms timer on the main thread while the list ran
// (the longest main-thread stall). Nothing is asserted.
#include "catalogue/DownloadManager.h"
#include "catalogue/DownloadObject.h"
#include "catalogue/DownloadProgressView.h"
#include "catalogue/DownloadQueue.h"
#include "library/ImportGate.h"
#include "library/LibraryImport.h"
#include "shell/CoreDataStack.h"

#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "net/NetworkLifetime.h"
#include "services/SkinManager.h"
#include "store/ManagedObjectContext.h"
#include "support/Mp3Fixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr int parallel = 4;

// Serves GET /<name> from a folder, streaming each file in 256 KB pieces as the socket drains.
class FileServer : public QObject {
public:
    explicit FileServer(QString folder) : folder_(std::move(folder)) {}

    void listen()
    {
        server_ = new QTcpServer(this);
        server_->listen(QHostAddress::LocalHost, 0);
        port_ = server_->serverPort();
        connect(server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_->nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
    }
    quint16 port() const { return port_; }

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        if (socket->property("answered").toBool() || !request.contains("\r\n\r\n"))
            return;
        socket->setProperty("answered", true);
        const QByteArray path = request.split(' ').value(1);
        auto file = std::make_shared<QFile>(folder_ + QString::fromUtf8(path));
        if (!file->open(QIODevice::ReadOnly)) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " + QByteArray::number(file->size())
                      + "\r\nConnection: close\r\n\r\n");
        auto pump = [socket, file] {
            while (socket->bytesToWrite() < 1024 * 1024 && !file->atEnd())
                socket->write(file->read(256 * 1024));
            if (file->atEnd() && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        pump();
    }

    QString folder_;
    QTcpServer *server_ = nullptr;
    quint16 port_ = 0;
};

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double curlSeconds(const QStringList &urls)
{
    QElapsedTimer clock;
    clock.start();
    QProcess xargs;
    xargs.start(QStringLiteral("xargs"), {"-P", QString::number(parallel), "-n", "1", "curl", "-s", "-o", "/dev/null"});
    xargs.waitForStarted();
    xargs.write(urls.join('\n').toUtf8() + '\n');
    xargs.closeWriteChannel();
    xargs.waitForFinished(-1);
    return xargs.exitCode() == 0 ? double(clock.nsecsElapsed()) / 1e9 : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("MELODRIFT_HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const net::NetworkLifetime network; // its threads end before the application object
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    foundation::Log::setSink([](const QString &) {});
    const int count = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 20;
    const int megabytes = argc > 2 ? std::max(1, QString(argv[2]).toInt()) : 20;

    const QString served = home.filePath("served");
    const QString music = home.filePath("Documents/Music");
    QDir().mkpath(served);
    QDir().mkpath(music);
    // 128 kbit/s frames: 16,000 bytes a second.
    const QByteArray body = testsupport::Mp3Fixture::audioFrames(megabytes * 1024.0 * 1024.0 / 16000.0);
    QStringList urls;
    QThread serverThread;
    // Made here, used and deleted on its own thread.
    auto *server = new FileServer(served);
    server->moveToThread(&serverThread);
    serverThread.start();
    QMetaObject::invokeMethod(server, [server] { server->listen(); }, Qt::BlockingQueuedConnection);
    for (int i = 0; i < count; ++i) {
        QFile file(QStringLiteral("%1/song-%2.mp3").arg(served).arg(i));
        file.open(QIODevice::WriteOnly);
        file.write(body);
        urls << QStringLiteral("http://127.0.0.1:%1/song-%2.mp3").arg(server->port()).arg(i);
    }
    const double totalMegabytes = double(body.size()) * count / (1024.0 * 1024.0);
    std::printf("%d files of %.1f MB, %d at a time, from 127.0.0.1\n", count, double(body.size()) / 1048576.0, parallel);
    std::printf("peak memory before the downloads: %.1f MB\n", peakMegabytes());

    foundation::Settings settings(home.filePath("settings.json"));
    settings.setString(QStringLiteral("installDirectory"), music);
    // Each finished file is recorded as the application records it: in the background, in a
    // context of its own, whose save reaches the main context.
    CoreDataStack stack;
    stack.managedObjectContext();
    auto recorded = std::make_shared<std::atomic_int>(0);
    auto gate = std::make_shared<ImportGate>();
    DownloadQueue queue(settings);
    QObject::connect(&queue, &DownloadQueue::fileFinished, [&stack, recorded, gate](const QString &path) {
        auto context = std::shared_ptr<store::ManagedObjectContext>(stack.newBackgroundContext());
        foundation::Dispatch::toBackground([context, path, recorded, gate] {
            LibraryImport(*context, *gate).preformFileImportWithFile(path);
            ++*recorded;
        });
    });
    const services::SkinManager skins(settings, QStringLiteral(":/skins"), QStringLiteral(":/images"));
    DownloadManager manager(queue, skins);
    manager.view()->resize(320, 568);
    {
        // The application has drawn its screens' labels long before a first download: the fonts'
        // first load is not the download list's work.
        DownloadProgressView warm(QRect(0, 10, 320, 44), skins);
        warm.setName(QStringLiteral("Warm - Up"));
        warm.setPl(QStringLiteral("Download Starting"));
    }

    // The longest gap between ticks, and how much of it the main thread itself ran (the rest is
    // time the system gave to other work on a loaded machine).
    double longestStallMs = 0;
    double longestStallCpuMs = 0;
    double longestRunMs = 0;
    QElapsedTimer tick;
    double cpuAtTick = threadCpuMs();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double gap = double(tick.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs();
        if (gap > longestStallMs) {
            longestStallMs = gap;
            longestStallCpuMs = cpu - cpuAtTick;
        }
        longestRunMs = std::max(longestRunMs, cpu - cpuAtTick);
        tick.restart();
        cpuAtTick = cpu;
    });

    int next = 0;
    int ended = 0;
    int failed = 0;
    QElapsedTimer clock;
    auto startNext = [&] {
        if (next < count) {
            manager.addDownload(urls[next], QStringLiteral("Song %1 - Bench").arg(next));
            ++next;
        }
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        int done = 0;
        for (const auto &download : manager.downloadObjects()) {
            if (download->isFinished() || download->isFailed())
                ++done;
        }
        for (; ended < done; ++ended)
            startNext();
        if (done < count)
            return;
        failed = 0;
        for (const auto &download : manager.downloadObjects())
            failed += download->isFailed() ? 1 : 0;
        // The list is done when every file it fetched is in the library too.
        if (*recorded >= count - failed)
            app.quit();
    });
    clock.start();
    tick.start();
    ticker.start(1);
    poll.start(5);
    // The first downloads are added from the event loop one at a time, as clicks add them.
    for (int i = 0; i < parallel; ++i)
        QTimer::singleShot(i, Qt::PreciseTimer, &app, startNext);
    app.exec();
    const double listSeconds = double(clock.nsecsElapsed()) / 1e9;
    ticker.stop();
    const double listPeak = peakMegabytes();

    const double curl = curlSeconds(urls);
    std::printf("download list: %.2f s, %.1f MB/s (%d failed)\n", listSeconds, totalMegabytes / listSeconds, failed);
    if (curl > 0) {
        std::printf("curl:          %.2f s, %.1f MB/s\n", curl, totalMegabytes / curl);
        std::printf("download list / curl throughput: %.0f%%\n", 100.0 * curl / listSeconds);
    } else {
        std::printf("curl could not be run\n");
    }
    std::printf("peak memory: %.1f MB\n", listPeak);
    std::printf("recorded in the library: %d of %d\n", int(*recorded), count);
    std::printf("longest main-thread stall while downloading: %.1f ms (the main thread ran %.1f ms of it)\n",
                longestStallMs, longestStallCpuMs);
    std::printf("longest the main thread ran between two ticks: %.1f ms\n", longestRunMs);
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
