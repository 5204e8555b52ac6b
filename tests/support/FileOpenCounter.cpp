#include "support/FileOpenCounter.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace testsupport {

FileOpenCounter::FileOpenCounter(const QString &folder)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    // Closes are watched too: the kernel merges an event into an identical one still unread just
    // before it, so two opens in a row would count once without the close between them.
    if (fd_ >= 0 && inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE) < 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileOpenCounter::~FileOpenCounter()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileOpenCounter::isWatching() const
{
    return fd_ >= 0;
}

int FileOpenCounter::takeOpens(const QString &fileName)
{
    drain();
    return opens_.take(fileName);
}

void FileOpenCounter::drain()
{
    if (fd_ < 0)
        return;
    alignas(inotify_event) std::array<char, 64 * 1024> buffer{};
    for (;;) {
        const ssize_t length = ::read(fd_, buffer.data(), buffer.size());
        if (length <= 0)
            return; // EAGAIN: every event so far is read
        for (ssize_t offset = 0; offset < length;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + offset, sizeof event);
            if ((event.mask & IN_OPEN) && event.len > 0)
                ++opens_[QFile::decodeName(buffer.data() + offset + sizeof event)];
            offset += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
}

} // namespace testsupport
