/*
 * Sends log lines to an installed sink, or else to standard error with a local ISO timestamp in
 * milliseconds and a program tag. One mutex guards both the sink swap and every write, so lines
 * from different threads never interleave.
 */
#include "foundation/Log.h"

#include <QDateTime>
#include <QMutex>

#include <cstdio>

namespace foundation {

namespace {
QMutex &sinkMutex()
{
    static QMutex mutex;
    return mutex;
}

Log::Sink &currentSink()
{
    static Log::Sink sink;
    return sink;
}
} // namespace

void Log::write(const QString &line)
{
    QMutexLocker lock(&sinkMutex());
    if (currentSink()) {
        // The sink runs with the non-recursive mutex held, so it must not call write or setSink
        // itself.
        currentSink()(line);
        return;
    }
    const QByteArray text = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + " melodrift: "
        + line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
}

Log::Sink Log::setSink(Sink sink)
{
    QMutexLocker lock(&sinkMutex());
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace foundation
