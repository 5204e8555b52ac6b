#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace testsupport {

// One call that changes the disk: a file opened for writing or made, a removal, a rename, a link, a
// folder made, a sync.
struct DiskCall {
    QString call;     // "unlink", "rename", "link", "open", "mkdir", "fsync", ...
    QString path;     // the path it names (a rename's source, a link's new name); empty for a sync
    bool mainThread;  // made on the process's first thread, the one the application's events run on
};

// Records, while it lives, the calls that change the disk made by any code of this process, with
// the thread that made them, so that a test can tell work done on the main thread from work done by
// a worker. The calls are caught where they enter the C library; calls the C library makes to
// itself are not seen (none of ours goes that way). One recorder at a time.
class DiskCallRecorder {
public:
    DiskCallRecorder();
    ~DiskCallRecorder();
    DiskCallRecorder(const DiskCallRecorder &) = delete;
    DiskCallRecorder &operator=(const DiskCallRecorder &) = delete;

    // Every call so far, in order.
    std::vector<DiskCall> calls() const;
    // The calls so far whose path starts with `folder`.
    std::vector<DiskCall> callsUnder(const QString &folder) const;
    // The calls so far made on the main thread whose path starts with `folder`, one line each, for
    // a failure's message.
    QStringList mainThreadCallsUnder(const QString &folder) const;
};

} // namespace testsupport
