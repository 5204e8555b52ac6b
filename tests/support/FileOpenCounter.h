#pragma once

#include <QHash>
#include <QString>

namespace testsupport {

// Counts how often the files of one folder are opened, as the kernel reports it (inotify), so that a
// test can tell a file read once from a file read twice. Every open by any code of this process
// counts; the folder itself and its sub-folders are not watched.
class FileOpenCounter {
public:
    explicit FileOpenCounter(const QString &folder);
    ~FileOpenCounter();
    FileOpenCounter(const FileOpenCounter &) = delete;
    FileOpenCounter &operator=(const FileOpenCounter &) = delete;

    // Whether the folder is watched; without it every count is 0.
    bool isWatching() const;
    // The opens of the named file of the folder since the counter was made or last asked about it.
    int takeOpens(const QString &fileName);

private:
    void drain();

    int fd_ = -1;
    QHash<QString, int> opens_;
};

} // namespace testsupport
