// A launch of the application as far as the instance channel goes, for tests that start several
// at the same moment: usage: instance_launch NAME FILE EXPECTED START_MS [ANSWER]
// Waits until the wall clock reaches START_MS (so that launches started one after another claim
// together), then claims the channel NAME with FILE. Prints "handed over", or "running" followed by
// every file received, one a line, once EXPECTED files have arrived (or after 20 seconds). A running
// instance tells later launches ANSWER.
#include "foundation/InstanceChannel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

void print(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5 && arguments.size() != 6)
        return 2;
    const qint64 wait = arguments[4].toLongLong() - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0)
        QThread::msleep(static_cast<unsigned long>(wait));

    foundation::InstanceChannel channel(arguments[1]);
    channel.setAnswer(arguments.value(5));
    switch (channel.claim({arguments[2]}, 10000)) {
    case foundation::InstanceChannel::Claim::HandedOver:
        print(QStringLiteral("handed over"));
        return 0;
    case foundation::InstanceChannel::Claim::Unanswered:
        print(QStringLiteral("unanswered"));
        return 3;
    case foundation::InstanceChannel::Claim::Running:
        break;
    }
    print(QStringLiteral("running"));
    const int expected = arguments[3].toInt();
    QStringList received;
    QObject::connect(&channel, &foundation::InstanceChannel::filesReceived, &application,
                     [&](const QStringList &files) {
                         received << files;
                         if (received.size() >= expected)
                             QCoreApplication::quit();
                     });
    if (expected > 0) {
        QTimer::singleShot(20000, &application, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
    for (const QString &file : received)
        print(file);
    return 0;
}
