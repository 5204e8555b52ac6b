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
// names its reason. Any thread; one object per replacement.
class AtomicFile {
public:
    explicit AtomicFile(QString path);
    // A replacement that was not committed leaves nothing.
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Starts the new file beside the target, making the target's folder when it is missing.
    bool open();
    // Adds every byte to the new file, or fails.
    bool write(const QByteArray &bytes);
    // Puts the new file on the disk and under the target's name; on failure the target keeps what it
    // held. The new file takes the target's permissions, or those of a new file.
    bool commit();

    // Why the last step failed; empty while none did.
    QString errorString() const { return error_; }
    // Whether it failed for want of room: no space, the quota, or the file-size limit.
    bool isOutOfSpace() const;

    // Opens, writes and commits in one go: nothing when the file holds the bytes, else why not.
    static std::optional<QString> replace(const QString &path, const QByteArray &bytes);

private:
    bool fail(int error);
    void discard();

    QString path_;
    QByteArray temporary_; // the new file's name while it is being written
    int fd_ = -1;
    int errno_ = 0;
    QString error_;
};

} // namespace foundation
