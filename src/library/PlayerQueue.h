#pragma once

#include "store/ObjectId.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The player's queue: file paths in play order, each with the id of its library record, and the
// index of the current entry. Paths and ids move together, so entry i always names one song.
// Holds ids, never records, so a record the library deletes is never touched through the queue.
class PlayerQueue {
public:
    struct Entry {
        QString path;
        store::ObjectId recordId; // null when the song has no record
    };
    // A number in [0, bound), for the shuffle.
    using Random = std::function<quint32(quint32 bound)>;

    PlayerQueue();

    // Answers the entries it held.
    std::vector<Entry> replace(std::vector<Entry> entries, int current);
    // Drops every entry.
    void clear();

    bool isEmpty() const { return entries_.empty(); }
    int count() const { return static_cast<int>(entries_.size()); }
    const Entry &at(int index) const { return entries_.at(static_cast<std::size_t>(index)); }
    // Fills in the file of an entry that was queued by its record alone.
    void setPath(int index, const QString &path);
    // Fills in the files of the entries queued by their records alone: paths[i] is the file of the
    // record ids[i], the ids in the order they were queued. Entries that were shuffled since are
    // found by their records. Takes the files over rather than copying them.
    void fillPaths(const std::vector<store::ObjectId> &ids, std::vector<QString> &&paths);
    // The records have gone (the store was emptied): the entries keep their files without records,
    // entries that had only a record leave, and the current entry stays current.
    void forgetRecords();
    QStringList paths() const;

    int current() const { return current_; }
    // Ignored outside the queue.
    void setCurrent(int index);
    // The entry after / before the current one, wrapping around at the ends.
    int nextIndex() const;
    int previousIndex() const;

    // Reorders the entries at random around the current one, which keeps its index (every order
    // of the others equally likely).
    void shuffle();
    void setRandom(Random random);

private:
    std::vector<Entry> entries_;
    int current_ = 0;
    Random random_;
};
