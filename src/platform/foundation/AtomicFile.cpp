#include "foundation/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

// Links of links are followed this far, as the system follows them.
constexpr int maximumLinkHops = 40;

// The folder part of an absolute path, as written: a ".." in it is left to the system, which
// resolves it from where the links before it lead, where cleaning the text would not.
QString folderOf(const QString &file)
{
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : file.left(slash);
}

// The file a symbolic link (or a chain of them) names, which may not exist yet; the path itself
// when it is no link. Nothing when the links go round in a loop.
std::optional<QString> fileNamedBy(const QString &path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops <= maximumLinkHops; ++hops) {
        const QByteArray encoded = QFile::encodeName(current);
        struct stat status {};
        if (::lstat(encoded.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current;
        QByteArray named(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(encoded.constData(), named.data(), size_t(named.size()));
        if (length < 0)
            return current;
        const QString next = QFile::decodeName(named.left(length));
        current = next.startsWith(QLatin1Char('/')) ? next : folderOf(current) + QLatin1Char('/') + next;
    }
    return std::nullopt;
}

// Why this user may not replace an existing file, or 0 when they may. The folder alone would let
// them rename over it, but a file they made read-only is theirs to keep as it is. Root, whom the
// permission bits do not bind, is held to a file that no one at all may write.
int writeRefusal(const QByteArray &file, const struct stat &status)
{
    if (::access(file.constData(), W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        return errno;
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? EACCES : 0;
}

} // namespace

AtomicFile::AtomicFile(QString path)
    : path_(std::move(path))
{
}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::fail(int error)
{
    errno_ = error;
    error_ = QString::fromLocal8Bit(std::strerror(error));
    discard();
    return false;
}

void AtomicFile::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.isEmpty())
        ::unlink(temporary_.constData());
    temporary_.clear();
}

bool AtomicFile::isOutOfSpace() const
{
    return errno_ == ENOSPC || errno_ == EDQUOT || errno_ == EFBIG;
}

bool AtomicFile::isReadOnly() const
{
    return errno_ == EACCES || errno_ == EPERM || errno_ == EROFS;
}

bool AtomicFile::open()
{
    discard();
    const std::optional<QString> named = fileNamedBy(path_);
    if (!named)
        return fail(ELOOP);
    target_ = *named;
    const QString folder = folderOf(target_);
    QDir().mkpath(folder);
    // A new target gets the mode of any new file (the umask applies), so the result reads as a
    // plain write would have left it; an existing one keeps its mode.
    mode_t mode = 0666;
    bool keepsMode = false;
    struct stat old {};
    const QByteArray encodedTarget = QFile::encodeName(target_);
    if (::stat(encodedTarget.constData(), &old) == 0) {
        if (const int refusal = writeRefusal(encodedTarget, old))
            return fail(refusal);
        mode = old.st_mode & 07777;
        keepsMode = true;
    }
    // Hidden, and a name no other writer picks.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1/.%2.%3-%4")
                                 .arg(folder, target_.mid(target_.lastIndexOf(QLatin1Char('/')) + 1))
                                 .arg(::getpid())
                                 .arg(QRandomGenerator::global()->generate64(), 0, 36);
        const QByteArray encoded = QFile::encodeName(name);
        fd_ = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            temporary_ = encoded;
            // The umask only takes bits away: those of the target it took are put back while the
            // file is still empty.
            if (keepsMode && ::fchmod(fd_, mode) != 0)
                return fail(errno);
            error_.clear();
            errno_ = 0;
            return true;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    return fail(EEXIST);
}

bool AtomicFile::write(const QByteArray &bytes)
{
    if (fd_ < 0)
        return false;
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t put = ::write(fd_, bytes.constData() + written, size_t(bytes.size() - written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return fail(errno);
        if (put == 0)
            return fail(ENOSPC); // no progress and no reason: nothing more fits
        written += put;
    }
    return true;
}

bool AtomicFile::commit()
{
    if (fd_ < 0)
        return false;
    // A file system may take the bytes and find no room for them only when they go to the disk.
    if (::fsync(fd_) != 0)
        return fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return fail(errno);
    if (::rename(temporary_.constData(), QFile::encodeName(target_).constData()) != 0)
        return fail(errno);
    temporary_.clear();
    // The new name on the disk too, so a power loss cannot bring back the old file (best effort).
    const int folder = ::open(QFile::encodeName(folderOf(target_)).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

std::optional<QString> AtomicFile::replace(const QString &path, const QByteArray &bytes)
{
    AtomicFile file(path);
    if (file.open() && file.write(bytes) && file.commit())
        return std::nullopt;
    return file.errorString();
}

} // namespace foundation
