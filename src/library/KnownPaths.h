#pragma once

#include "store/ChangeSet.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectId.h"

#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

namespace store {
class PersistentStoreCoordinator;
}

// The paths of the library's songs, kept from scan to scan: the first scan over a store reads them
// all; later scans only take in what the saves of every context changed since (songs recorded,
// moved or deleted), as heard by a context of its own; after the store was replaced, all of them
// anew. Used by one scan at a time.
class KnownPaths {
public:
    explicit KnownPaths(const std::shared_ptr<store::PersistentStoreCoordinator> &coordinator);
    KnownPaths(const KnownPaths &) = delete;
    KnownPaths &operator=(const KnownPaths &) = delete;

    // Takes in every save since the last call.
    void update();
    bool contains(const QString &path) const { return songsAt_.contains(path); }
    // Notes where a song's file is (a new song, or one that moved).
    void add(const store::ObjectId &song, const QString &path);

private:
    // Forgets every path and reads them all from the store.
    void readAll();
    void forgetPath(const QString &path);
    void take(const store::ChangeSet &changes);
    void readPath(const store::ObjectId &song);

    store::ManagedObjectContext context_;
    int songEntity_;
    std::vector<store::ChangeSet> heard_;
    QHash<QString, int> songsAt_; // how many songs each known path has
    std::unordered_map<store::ObjectId, QString> pathOfSong_;
};
