#pragma once

#include <QString>

#include <mutex>
#include <set>

// The hidden copies that the writes of one tag writer have under way, by path. A copy is in it from
// before the file exists until it is renamed over the original or removed, so no clean-up through
// the same writer can take a copy that a write is about to lock or still uses. Safe on any thread.
class CopiesUnderWay {
public:
    void add(const QString &path);
    void remove(const QString &path);
    bool contains(const QString &path) const;

private:
    mutable std::mutex mutex_;
    std::set<QString> paths_;
};
