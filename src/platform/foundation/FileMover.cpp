/*
 * Moves a downloaded file to the first free name that a candidate function yields, and never
 * replaces a file that is already there. moveToFreeName tries a hard link first, then a rename
 * that refuses to replace, and hands over to copyToFreeName when the target lies on another file
 * system. Each result carries either the chosen path or a translated error with the system's
 * reason.
 */
#include "foundation/FileMover.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

QString systemError(int error)
{
    // The system's text for an errno value.
    return QString::fromLocal8Bit(std::strerror(error));
}

QString translated(const char *text)
{
    // Translated under the "foundation" context.
    return QCoreApplication::translate("foundation", text);
}

// renameat2 with RENAME_NOREPLACE, for file systems without hard links.
int renameWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
#ifdef RENAME_NOREPLACE
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
#else
    // Without the flag the call fails with ENOSYS, and moveToFreeName reports that reason.
    errno = ENOSYS;
    return -1;
#endif
}

bool copyAll(int from, int to)
{
    // Copies in chunks of 64 KiB.
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        // A read of zero bytes marks the end of the source.
        if (got == 0)
            return true;
        if (got < 0) {
            // Interrupted calls are retried; any other read error ends the copy as failed.
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(to, buffer + written, size_t(got - written));
            if (put < 0 && errno == EINTR)
                continue;
            // A write that makes no progress counts as a failure.
            if (put <= 0)
                return false;
            written += put;
        }
    }
}

// Another file system: the bytes go into an unnamed file in the target folder, which is then
// linked under the first free candidate.
FileMover::Result copyToFreeName(const QString &source, const FileMover::Candidate &candidate, int attempts)
{
    // The unnamed file is made in candidate 0's folder; linkat can give it a name only on that
    // file system.
    const QByteArray folder = QFile::encodeName(QFileInfo(candidate(0)).absolutePath());
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return {{}, translated("Could not read the download: %1").arg(systemError(errno))};
    // O_TMPFILE makes a file with no name, so a copy that is never linked is gone once it is
    // closed.
    const int out = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return {{}, translated("Could not write into the folder: %1").arg(systemError(error))};
    }
    const bool copied = copyAll(in, out) && ::fsync(out) == 0;
    // The error is saved before the close calls can change errno.
    const int copyError = errno;
    ::close(in);
    // Starts as the copy failure and stays so unless the copy succeeded.
    FileMover::Result result{{}, translated("Could not copy the download: %1").arg(systemError(copyError))};
    if (copied) {
        // linkat through the /proc/self/fd entry, with AT_SYMLINK_FOLLOW, gives the unnamed file a
        // name.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(out);
        result.error = translated("Every name for the download is taken.");
        for (int attempt = 0; attempt < attempts; ++attempt) {
            const QString target = candidate(attempt);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(target).constData(), AT_SYMLINK_FOLLOW) == 0) {
                result = {target, {}};
                break;
            }
            // A taken name moves on to the next candidate; any other error stops the search.
            if (errno != EEXIST) {
                result.error = translated("Could not name the download: %1").arg(systemError(errno));
                break;
            }
        }
    }
    ::close(out);
    // The source is removed only once the copy has a name, so a failure keeps the download.
    if (result.succeeded())
        QFile::remove(source);
    return result;
}

} // namespace

FileMover::Result FileMover::moveToFreeName(const QString &source, const Candidate &candidate, int attempts)
{
    const QByteArray from = QFile::encodeName(source);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const QString target = candidate(attempt);
        const QByteArray to = QFile::encodeName(target);
        // link fails with EEXIST on a taken name, so an existing file is never overwritten; after
        // a success the source name is dropped, which leaves the file under the new name only.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return {target, {}};
        }
        if (errno == EEXIST)
            continue;
        // EXDEV means the target is on another file system, where only a copy works.
        if (errno == EXDEV)
            return copyToFreeName(source, candidate, attempts);
        // No hard links on this file system: a rename that refuses to replace does the same.
        if (renameWithoutReplacing(from, to) == 0)
            return {target, {}};
        if (errno == EEXIST)
            continue;
        if (errno == EXDEV)
            return copyToFreeName(source, candidate, attempts);
        // Any other error ends the search, with the rename's reason.
        return {{}, translated("Could not move the download to \"%1\": %2").arg(target, systemError(errno))};
    }
    // Every candidate from 0 up to attempts minus one was taken; with attempts 3, that is
    // candidates 0, 1 and 2.
    return {{}, translated("Every name for the download is taken.")};
}

} // namespace foundation
