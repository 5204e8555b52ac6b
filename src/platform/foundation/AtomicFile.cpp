#include "foundation/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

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

bool AtomicFile::open()
{
    discard();
    const QFileInfo target(path_);
    QDir().mkpath(target.absolutePath());
    // Hidden, and a name no other writer picks; made with the mode of any new file (the umask
    // applies), so the result reads as a plain write would have left it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1/.%2.%3-%4")
                                 .arg(target.absolutePath(), target.fileName())
                                 .arg(::getpid())
                                 .arg(QRandomGenerator::global()->generate64(), 0, 36);
        const QByteArray encoded = QFile::encodeName(name);
        fd_ = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temporary_ = encoded;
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
    struct stat old {};
    if (::stat(QFile::encodeName(path_).constData(), &old) == 0)
        ::fchmod(fd_, old.st_mode & 07777);
    // A file system may take the bytes and find no room for them only when they go to the disk.
    if (::fsync(fd_) != 0)
        return fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return fail(errno);
    if (::rename(temporary_.constData(), QFile::encodeName(path_).constData()) != 0)
        return fail(errno);
    temporary_.clear();
    // The new name on the disk too, so a power loss cannot bring back the old file (best effort).
    const int folder = ::open(QFile::encodeName(QFileInfo(path_).absolutePath()).constData(),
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
