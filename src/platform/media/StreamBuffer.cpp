/*
 * Keeps every arrived byte in one array that is never trimmed, with a read position into it;
 * append() and finish() wake readers with readyRead, and a read with nothing left returns 0 while
 * more may come and -1 once finish() was called.
 */
#include "media/StreamBuffer.h"

#include <cstring>

namespace media {

StreamBuffer::StreamBuffer()
{
    // Opened at once, so that a reader may take the device before any byte has arrived.
    open(QIODevice::ReadOnly);
}

StreamBuffer::~StreamBuffer() = default;

void StreamBuffer::append(const QByteArray &bytes)
{
    if (finished_ || bytes.isEmpty())
        return;
    bytes_ += bytes;
    emit readyRead();
}

void StreamBuffer::finish()
{
    if (finished_)
        return;
    finished_ = true;
    emit readyRead();
    emit readChannelFinished();
}

qint64 StreamBuffer::bytesAvailable() const
{
    return bytes_.size() - position_ + QIODevice::bytesAvailable();
}

bool StreamBuffer::atEnd() const
{
    return finished_ && position_ >= bytes_.size() && QIODevice::bytesAvailable() == 0;
}

qint64 StreamBuffer::readData(char *data, qint64 maxSize)
{
    const qint64 count = std::min<qint64>(maxSize, bytes_.size() - position_);
    if (count <= 0)
        return finished_ ? -1 : 0;
    std::memcpy(data, bytes_.constData() + position_, size_t(count));
    position_ += count;
    return count;
}

qint64 StreamBuffer::writeData(const char *, qint64)
{
    return -1;
}

} // namespace media
