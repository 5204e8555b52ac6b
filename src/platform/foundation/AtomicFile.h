#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace foundation {

// Replaces a file whole or not at all. The bytes go into a new file beside the target, which takes
// the target's name only once every byte was written and has reached the disk. A replacement that
// cannot be completed (a full disk, a file-size limit, a folder that cannot be written) leaves the
// previous file as it was and nothing of its own behind, and says why in the system's words ("No
// space left on device"). Every write is checked: a short write is followed up until the system
// names its reason. The file is kept the way its user keeps it: a symbolic link is written through
// to the file it names and stays a link, a file its user cannot write is left alone (the failure
// is then a read-only one), and the new file has the target's permissions from its creation on,
// so its bytes are never open to more users than the target's. Any thread; one object per
// replacement.
class AtomicFile {
public:
    explicit AtomicFile(QString path);
    // A replacement that was not committed leaves nothing.
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Starts the new file beside the target (beside the file a link names), making the target's
    // folder when it is missing; fails when the target or its folder cannot be written.
    bool open();
    // Adds every byte to the new file, or fails.
    bool write(const QByteArray &bytes);
    // Puts the new file on the disk and under the target's name; on failure the target keeps what it
    // held.
    bool commit();

    // Why the last step failed; empty while none did.
    QString errorString() const { return error_; }
    // Whether it failed for want of room: no space, the quota, or the file-size limit.
    bool isOutOfSpace() const;
    // Whether it failed because this user may not write the target or its folder.
    bool isReadOnly() const;

    // Opens, writes and commits in one go: nothing when the file holds the bytes, else why not.
    static std::optional<QString> replace(const QString &path, const QByteArray &bytes);

private:
    bool fail(int error);
    void discard();

    QString path_;
    QString target_; // the file that takes the bytes: the path, or the file its link names
    QByteArray temporary_; // the new file's name while it is being written
    int fd_ = -1;
    int errno_ = 0;
    QString error_;
};

} // namespace foundation
