#include "library/TagFileWriter.h"

#include "library/TagNumber.h"
#include "library/TagReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using Failure = TagFileWriter::Failure;
using Result = TagFileWriter::Result;

Result failed(Failure failure, const QString &detail = {})
{
    return {failure, detail};
}

// The copy's name holds the writing process's id, so leftovers of a process that is gone can be told
// from the copies of writes still running, and keeps the file's suffix, by which TagLib knows its
// type. It is short whatever the file's name is.
QString copyName(const QFileInfo &target)
{
    return QStringLiteral("%1%2-%3.%4")
        .arg(TagFileWriter::stagingPrefix)
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
        .arg(target.suffix().left(16));
}

bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The file is replaced by a rename, which its folder allows even where the file itself may not be
// written: ask the file. A file marked read-only (no write permission for anyone) stays read-only
// even for a user whom the system would let write it.
bool mayWriteInPlace(const QString &path)
{
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!(QFile::permissions(path) & anyWrite))
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool isFullDisk(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

Failure failureOfErrno(int error)
{
    if (isFullDisk(error))
        return Failure::NoSpace;
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return Failure::ReadOnly;
    default:
        return Failure::WriteFailed;
    }
}

// Copies byte for byte into the empty copy made for it; on failure errno tells why. The copy reaches the disk with the flush after
// its tags are written.
bool copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    if (!target.open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
        return false;
    target.setPermissions(source.permissions());
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        errno = 0;
        const qint64 read = source.read(buffer.data(), buffer.size());
        if (read < 0)
            return false;
        if (read == 0)
            break;
        errno = 0;
        if (target.write(buffer.constData(), read) != read) {
            if (errno == 0)
                errno = ENOSPC; // a short write without a reason is a full disk
            return false;
        }
    }
    errno = 0;
    return target.flush();
}

void apply(TagReader &reader, const TagEdits &edits)
{
    if (const auto &title = edits[TagField::Title])
        reader.setTitle(*title);
    if (const auto &artist = edits[TagField::Artist])
        reader.setArtist(*artist);
    if (const auto &album = edits[TagField::Album])
        reader.setAlbum(*album);
    if (const auto &year = edits[TagField::Year])
        reader.setYear(tagNumber(*year));
    if (const auto &track = edits[TagField::Track])
        reader.setTrack(tagNumber(*track));
    if (const auto &genre = edits[TagField::Genre])
        reader.setGenre(*genre);
    if (edits.cover)
        reader.setAlbumArt(*edits.cover);
}

// Whether a fresh reader of the copy finds what was written, over sound of the length it had.
bool readsBack(const QString &copy, const TagEdits &edits, double length)
{
    TagReader reader(copy);
    if (!reader.hasTag() || std::abs(reader.lengthInSeconds() - length) > 0.001)
        return false;
    const auto textMatches = [&](TagField field, const QString &found) {
        const auto &edit = edits[field];
        return !edit || found == *edit || (edit->isEmpty() && found.isEmpty());
    };
    const auto numberMatches = [&](TagField field, unsigned found) {
        const auto &edit = edits[field];
        return !edit || found == tagNumber(*edit).value_or(0);
    };
    if (!textMatches(TagField::Title, reader.title()) || !textMatches(TagField::Artist, reader.artist())
        || !textMatches(TagField::Album, reader.album()) || !textMatches(TagField::Genre, reader.genre())
        || !numberMatches(TagField::Year, reader.year()) || !numberMatches(TagField::Track, reader.track()))
        return false;
    if (edits.cover && reader.carriesAlbumArt()) {
        const QByteArray found = reader.albumArt().value_or(QByteArray());
        if (found != *edits.cover)
            return false;
    }
    return true;
}

// The hidden copy a write works on: listed as under way and locked for the write's whole life (see
// TagFileWriter::removeIfLeftOver), removed unless kept.
class StagedCopy {
public:
    StagedCopy(const QFileInfo &target, CopiesUnderWay &underWay)
        : path_(target.absoluteDir().filePath(copyName(target)))
        , underWay_(underWay)
    {
        underWay_.add(path_);
    }
    ~StagedCopy()
    {
        if (!kept_)
            QFile::remove(path_);
        if (lock_ >= 0)
            ::close(lock_);
        underWay_.remove(path_);
    }
    StagedCopy(const StagedCopy &) = delete;
    StagedCopy &operator=(const StagedCopy &) = delete;

    const QString &path() const { return path_; }
    // Makes the copy, empty, and locks it; errno tells why when it cannot.
    bool create()
    {
        lock_ = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        return lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) == 0;
    }
    void keep() { kept_ = true; }

private:
    QString path_;
    CopiesUnderWay &underWay_;
    int lock_ = -1;
    bool kept_ = false;
};

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool TagEdits::isEmpty() const
{
    for (const auto &text : texts) {
        if (text)
            return false;
    }
    return !cover;
}

QString TagFileWriter::Result::message() const
{
    QString sentence;
    switch (failure) {
    case Failure::None: return {};
    case Failure::Missing: sentence = QCoreApplication::translate("TagFileWriter", "The file is no longer there."); break;
    case Failure::ReadOnly: sentence = QCoreApplication::translate("TagFileWriter", "The file is read-only."); break;
    case Failure::NotAudio: sentence = QCoreApplication::translate("TagFileWriter", "The file's tags cannot be written: it is not an audio file that can be tagged."); break;
    case Failure::NoSpace: sentence = QCoreApplication::translate("TagFileWriter", "There is not enough free disk space."); break;
    case Failure::WriteFailed: sentence = QCoreApplication::translate("TagFileWriter", "The file could not be written."); break;
    case Failure::Mismatch: sentence = QCoreApplication::translate("TagFileWriter", "The written tags did not read back as they were typed."); break;
    }
    sentence += QLatin1Char(' ') + QCoreApplication::translate("TagFileWriter", "Nothing was changed.");
    if (!detail.isEmpty())
        sentence += QStringLiteral(" (%1)").arg(detail);
    return sentence;
}

TagFileWriter::Result TagFileWriter::write(const QString &path, const TagEdits &edits, const StageHook &hook)
{
    const std::lock_guard turn(turn_);
    const QFileInfo given(path);
    if (!given.exists())
        return failed(Failure::Missing);
    const QFileInfo target(given.canonicalFilePath());
    if (!target.isFile())
        return failed(Failure::NotAudio);
    if (!mayWriteInPlace(target.filePath()))
        return failed(Failure::ReadOnly);
    removeLeftovers(target.absolutePath());

    StagedCopy copy(target, copies_);
    if (!copy.create() || !copyFile(target.filePath(), copy.path())) {
        const int error = errno;
        return failed(failureOfErrno(error), systemText(error));
    }
    if (hook)
        hook(Stage::Copied, copy.path());

    // TagLib does not report a failed write (a full disk among them): the copy is checked by reading
    // it back, and errno tells what went wrong when it does not read back.
    int writeError = 0;
    double length = 0;
    {
        TagReader reader(copy.path());
        length = reader.lengthInSeconds();
        if (!reader.hasTag() || !(length > 0))
            return failed(Failure::NotAudio);
        apply(reader, edits);
        errno = 0;
        const bool saved = reader.save();
        writeError = errno;
        // A tag that grows the file moves the sound after it: when the disk fills up meanwhile, the
        // tag reads back whole over sound that is cut or overwritten.
        if (!saved || isFullDisk(writeError))
            return failed(isFullDisk(writeError) ? Failure::NoSpace : Failure::WriteFailed, systemText(writeError));
    }
    if (!syncFile(copy.path())) {
        const int error = errno;
        return failed(failureOfErrno(error), systemText(error));
    }
    if (hook)
        hook(Stage::Tagged, copy.path());

    if (!readsBack(copy.path(), edits, length))
        return failed(isFullDisk(writeError) ? Failure::NoSpace : Failure::Mismatch);
    if (hook)
        hook(Stage::Verified, copy.path());

    if (std::rename(QFile::encodeName(copy.path()).constData(), QFile::encodeName(target.filePath()).constData()) != 0) {
        const int error = errno;
        return failed(failureOfErrno(error), systemText(error));
    }
    // The folder is not flushed after the rename: should the power fail before the system writes
    // it, the file is found as it was before the save, which is whole too.
    copy.keep();
    return {};
}

bool TagFileWriter::isStagedCopy(const QString &fileName)
{
    return fileName.startsWith(stagingPrefix);
}

void TagFileWriter::removeLeftovers(const QString &folder) const
{
    const QDir staging(folder);
    const QStringList copies = staging.entryList({stagingPrefix + QLatin1Char('*')},
                                                 QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : copies)
        removeIfLeftOver(staging.filePath(name));
}

void TagFileWriter::removeLeftover(const QString &copyPath) const
{
    if (isStagedCopy(QFileInfo(copyPath).fileName()))
        removeIfLeftOver(copyPath);
}

// Removes a copy that no write owns. A write holds a lock on its copy for as long as it runs (the
// system lets it go when the writer dies, however it dies), so a copy that can be locked is a
// leftover, whichever process made it; one that cannot belongs to a write under way elsewhere.
void TagFileWriter::removeIfLeftOver(const QString &copy) const
{
    if (copies_.contains(copy))
        return;
    const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ELOOP) // a link under a copy's name is nobody's copy: it goes, its target stays
            ::unlink(QFile::encodeName(copy).constData());
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(QFile::encodeName(copy).constData());
    ::close(fd);
}
