#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

// How many HTTP threads of network managers the process runs now, as the system lists its threads
// (each carries the start of its manager's name).
inline int networkManagerThreadCount()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("QNetworkAccessM"))
            ++count;
    }
    return count;
}

// As the application object begins to be destroyed, looks whether the given manager or any
// manager's thread is still there; if so, says what on the error output and ends the process at
// once with status 3, whatever its tests have reported.
inline void endProcessIfNetworkOutlivesApplication(QNetworkAccessManager *manager)
{
    static QPointer<QNetworkAccessManager> watched;
    watched = manager;
    qAddPostRoutine([] {
        int threads = networkManagerThreadCount();
        // A thread whose manager joined it has left its loop, but takes a moment more to leave the
        // system's list; one whose manager is still there never does.
        const QDeadlineTimer deadline(5000);
        while (!watched && threads > 0 && !deadline.hasExpired()) {
            QThread::yieldCurrentThread();
            threads = networkManagerThreadCount();
        }
        if (!watched && threads == 0)
            return;
        std::fprintf(stderr, "As the application object went, the shared network manager was %s and %d network threads ran.\n",
                     watched ? "still there" : "gone", threads);
        std::fflush(stderr);
        std::_Exit(3);
    });
}

} // namespace testsupport
