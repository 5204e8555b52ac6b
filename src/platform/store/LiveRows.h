#pragma once

#include "store/SortKey.h"

#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace store {

// The rows of a live query in sort order (sort values, then id), kept so that a save's few changes
// cost the same however long the list: rows sit in chunks of a few hundred, each row's sort values
// in a slot of their own that never moves, and every id knows its slot. Finding a row's place,
// taking one out and putting one in cost a binary search and a short move within one chunk.
class LiveRows {
public:
    // One direction per sort value.
    explicit LiveRows(std::vector<bool> ascending = {});

    // Replaces the rows: ids in sort order, with `width` sort values per id in the same order.
    void assign(const std::vector<qint64> &ids, std::vector<SortValue> keys);

    std::size_t size() const { return size_; }
    std::size_t width() const { return ascending_.size(); }
    qint64 idAt(std::size_t index) const;
    const SortValue *keyAt(std::size_t index) const;
    // Nothing for an id that is not a row.
    std::optional<std::size_t> indexOf(qint64 id) const;
    const SortValue *keyOf(qint64 id) const;
    std::vector<qint64> ids() const;

    // Puts a row in its place; the id must not be a row.
    void insert(qint64 id, SortKey key);
    // Takes the row of the id out, if there is one.
    void remove(qint64 id);

    // Whether the key and id of `a` come before those of `b`.
    bool before(const SortValue *a, qint64 idA, const SortValue *b, qint64 idB) const;

private:
    struct Entry {
        qint64 id;
        std::uint32_t slot;
    };
    using Chunk = std::vector<Entry>;
    struct Place {
        std::size_t chunk;
        std::size_t offset;
    };

    const SortValue *slotKey(std::uint32_t slot) const { return keys_.data() + std::size_t(slot) * width(); }
    // Where a row with this key and id stands, or would stand.
    Place placeOf(const SortValue *key, qint64 id) const;
    Place placeAt(std::size_t index) const;
    const std::vector<std::size_t> &starts() const;

    std::vector<bool> ascending_;
    std::vector<Chunk> chunks_;
    std::vector<SortValue> keys_;
    std::vector<std::uint32_t> freeSlots_;
    std::unordered_map<qint64, std::uint32_t> slotOf_;
    std::size_t size_ = 0;
    // Where each chunk starts in the whole list; worked out again after a change, when asked for.
    mutable std::vector<std::size_t> starts_;
    mutable bool startsValid_ = false;
};

} // namespace store
