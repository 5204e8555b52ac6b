/*
 * Holds the queue's entries and current index. replace swaps in a new list, and fillPaths later
 * completes the entries that were queued by record alone. forgetRecords drops every record while
 * keeping the current entry. shuffle reorders around the current entry, drawing from a random
 * source that setRandom can replace.
 */
#include "library/PlayerQueue.h"

#include <QRandomGenerator>

#include <algorithm>
#include <unordered_map>
#include <utility>

// By default bounds are drawn from Qt's global generator.
PlayerQueue::PlayerQueue()
    : random_([](quint32 bound) { return QRandomGenerator::global()->bounded(bound); })
{
}

std::vector<PlayerQueue::Entry> PlayerQueue::replace(std::vector<Entry> entries, int current)
{
    std::swap(entries_, entries);
    // Reset first so that an index outside the new list leaves the queue at 0, not at the old
    // position: old current 5, new list of 3, index 7 gives 0.
    current_ = 0;
    setCurrent(current);
    // After the swap, `entries` holds the old list, which goes back to the caller.
    return entries;
}

void PlayerQueue::clear()
{
    entries_.clear();
    current_ = 0;
}

QStringList PlayerQueue::paths() const
{
    QStringList paths;
    paths.reserve(count());
    for (const Entry &entry : entries_)
        paths << entry.path;
    return paths;
}

void PlayerQueue::setPath(int index, const QString &path)
{
    if (index >= 0 && index < count())
        entries_[static_cast<std::size_t>(index)].path = path;
}

void PlayerQueue::fillPaths(const std::vector<store::ObjectId> &ids, std::vector<QString> &&paths)
{
    const std::size_t count = std::min(ids.size(), paths.size());
    // Only when the ids match the entries one for one, in order, can positions be trusted; after a
    // shuffle they no longer match.
    const bool inOrder = count == entries_.size()
        && std::equal(entries_.begin(), entries_.end(), ids.begin(),
                      [](const Entry &entry, const store::ObjectId &id) { return entry.recordId == id; });
    if (inOrder) {
        for (std::size_t i = 0; i < count; ++i) {
            // An entry whose file was already filled in (for example by setPath when it started
            // early) keeps it.
            if (entries_[i].path.isEmpty())
                entries_[i].path = std::move(paths[i]);
        }
        return;
    }
    std::unordered_map<store::ObjectId, std::size_t> queuedAt;
    queuedAt.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        queuedAt.emplace(ids[i], i);
    for (Entry &entry : entries_) {
        // Entries that already have a file, or never had a record, take nothing from the map.
        if (!entry.path.isEmpty() || entry.recordId.isNull())
            continue;
        if (const auto found = queuedAt.find(entry.recordId); found != queuedAt.end())
            entry.path = std::move(paths[found->second]);
    }
}

void PlayerQueue::forgetRecords()
{
    std::vector<Entry> kept;
    kept.reserve(entries_.size());
    int current = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // The current entry maps to the size of `kept` at that point, so if it is dropped the next
        // kept entry takes its place: [A, B(no file), C] with current 1 becomes [A, C] with
        // current 1, which is C.
        if (static_cast<int>(i) == current_)
            current = static_cast<int>(kept.size());
        if (entries_[i].path.isEmpty())
            continue;
        kept.push_back({std::move(entries_[i].path), store::ObjectId()});
    }
    entries_ = std::move(kept);
    // When the current entry and all after it are dropped, `current` equals count() and is clamped
    // to the last entry; an empty result gives 0.
    current_ = std::clamp(current, 0, std::max(count() - 1, 0));
}

void PlayerQueue::setCurrent(int index)
{
    if (index >= 0 && index < count())
        current_ = index;
}

int PlayerQueue::nextIndex() const
{
    return current_ + 1 >= count() ? 0 : current_ + 1;
}

int PlayerQueue::previousIndex() const
{
    // On an empty queue both directions answer 0.
    return current_ == 0 ? std::max(count() - 1, 0) : current_ - 1;
}

void PlayerQueue::shuffle()
{
    // A forward Fisher-Yates pass, following where the current entry goes, which then changes
    // places with whatever landed on the current index: the song that plays stays the current
    // one, so Repeat One and the end of the song go on with it, and the others are in random order.
    const auto size = static_cast<quint32>(entries_.size());
    quint32 playing = static_cast<quint32>(current_);
    for (quint32 i = 0; i < size; ++i) {
        // The bound is size - i, always at least 1 inside the loop.
        const quint32 j = i + random_(size - i);
        std::swap(entries_[i], entries_[j]);
        if (playing == i)
            playing = j;
        else if (playing == j)
            playing = i;
    }
    // The guard keeps an empty queue from indexing. Example: [A, B, C] with current 1 shuffles to
    // [B, C, A], with B now at 0; the swap gives [C, B, A], and B is back at index 1.
    if (size > 0)
        std::swap(entries_[static_cast<std::size_t>(current_)], entries_[playing]);
}

void PlayerQueue::setRandom(Random random)
{
    random_ = std::move(random);
}
