/*
 * Keeps a sorted list of row ids with their sort values, in chunks of at most 511 rows, so an
 * insertion or removal shifts only one chunk. Sort values sit in one flat vector, width() values
 * per slot, and each id maps to its slot; slots freed by removal are reused. A position is found
 * by binary search on sort values, then id: first across chunk ends, then within one chunk. The
 * chunks' running starts are cached and rebuilt lazily after each change. assign sets a whole
 * order, and insert and remove keep it.
 */
#include "store/LiveRows.h"

#include <algorithm>
#include <iterator>

namespace store {

namespace {
// Rows per chunk when filled; a chunk that grows to twice as many is split.
constexpr std::size_t kChunkRows = 256;
} // namespace

LiveRows::LiveRows(std::vector<bool> ascending)
    : ascending_(std::move(ascending))
{
}

// Takes ids already in order and keys laid out row by row, so row i's key sits in slot i. Nothing
// is sorted here.
void LiveRows::assign(const std::vector<qint64> &ids, std::vector<SortValue> keys)
{
    keys_ = std::move(keys);
    freeSlots_.clear();
    slotOf_.clear();
    slotOf_.reserve(ids.size());
    chunks_.clear();
    chunks_.reserve(ids.size() / kChunkRows + 1);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i % kChunkRows == 0) {
            chunks_.emplace_back();
            chunks_.back().reserve(std::min(kChunkRows, ids.size() - i));
        }
        chunks_.back().push_back({ids[i], std::uint32_t(i)});
        slotOf_.emplace(ids[i], std::uint32_t(i));
    }
    size_ = ids.size();
    startsValid_ = false;
}

// A chunk's start is the number of rows in the chunks before it. For example, chunks of 256, 300
// and 10 rows start at 0, 256 and 556.
const std::vector<std::size_t> &LiveRows::starts() const
{
    if (!startsValid_) {
        starts_.resize(chunks_.size());
        std::size_t position = 0;
        for (std::size_t c = 0; c < chunks_.size(); ++c) {
            starts_[c] = position;
            position += chunks_[c].size();
        }
        startsValid_ = true;
    }
    return starts_;
}

LiveRows::Place LiveRows::placeAt(std::size_t index) const
{
    const std::vector<std::size_t> &chunkStarts = starts();
    // The chunk holding index is the one just before the first start past it. For example, index
    // 300 with starts 0, 256 and 556 gives chunk 1, offset 44.
    const auto after = std::upper_bound(chunkStarts.begin(), chunkStarts.end(), index);
    const std::size_t chunk = std::size_t(std::distance(chunkStarts.begin(), after)) - 1;
    return {chunk, index - chunkStarts[chunk]};
}

qint64 LiveRows::idAt(std::size_t index) const
{
    const Place place = placeAt(index);
    return chunks_[place.chunk][place.offset].id;
}

const SortValue *LiveRows::keyAt(std::size_t index) const
{
    const Place place = placeAt(index);
    return slotKey(chunks_[place.chunk][place.offset].slot);
}

bool LiveRows::before(const SortValue *a, qint64 idA, const SortValue *b, qint64 idB) const
{
    // Ties on every sort value fall to the id, so the order is total and each row has exactly one
    // place.
    const int c = compareSortKeys(a, b, ascending_);
    return c != 0 ? c < 0 : idA < idB;
}

LiveRows::Place LiveRows::placeOf(const SortValue *key, qint64 id) const
{
    // Every chunk holds rows: an emptied chunk goes at once.
    // The first chunk whose last row does not come before the key; past the end, the last chunk.
    const auto chunk = std::partition_point(chunks_.begin(), chunks_.end(), [&](const Chunk &rows) {
        const Entry &last = rows.back();
        return before(slotKey(last.slot), last.id, key, id);
    });
    // Past every row: the end of the last chunk, where a new largest row is appended.
    if (chunk == chunks_.end())
        return {chunks_.size() - 1, chunks_.back().size()};
    const auto row = std::partition_point(chunk->begin(), chunk->end(), [&](const Entry &entry) {
        return before(slotKey(entry.slot), entry.id, key, id);
    });
    return {std::size_t(std::distance(chunks_.begin(), chunk)), std::size_t(std::distance(chunk->begin(), row))};
}

std::optional<std::size_t> LiveRows::indexOf(qint64 id) const
{
    const auto found = slotOf_.find(id);
    if (found == slotOf_.end())
        return std::nullopt;
    // The row is found by searching for its own key and id, so an index costs two binary searches
    // and no scan, plus a rebuild of starts after a change.
    const Place place = placeOf(slotKey(found->second), id);
    return starts()[place.chunk] + place.offset;
}

const SortValue *LiveRows::keyOf(qint64 id) const
{
    const auto found = slotOf_.find(id);
    return found == slotOf_.end() ? nullptr : slotKey(found->second);
}

std::vector<qint64> LiveRows::ids() const
{
    std::vector<qint64> all;
    all.reserve(size_);
    for (const Chunk &chunk : chunks_) {
        for (const Entry &entry : chunk)
            all.push_back(entry.id);
    }
    return all;
}

void LiveRows::insert(qint64 id, SortKey key)
{
    std::uint32_t slot = 0; // rows without sort values share the empty slot
    if (width() > 0) {
        if (!freeSlots_.empty()) {
            slot = freeSlots_.back();
            freeSlots_.pop_back();
            // A reused slot is overwritten in place with the new key's values.
            std::move(key.begin(), key.end(), keys_.begin() + std::ptrdiff_t(std::size_t(slot) * width()));
        } else {
            slot = std::uint32_t(keys_.size() / width());
            std::move(key.begin(), key.end(), std::back_inserter(keys_));
        }
    }
    slotOf_.emplace(id, slot);
    Place place{0, 0};
    // The first row into an empty list opens a chunk, since placeOf reads chunks_.back().
    if (chunks_.empty())
        chunks_.emplace_back();
    else
        place = placeOf(slotKey(slot), id);
    Chunk &chunk = chunks_[place.chunk];
    chunk.insert(chunk.begin() + std::ptrdiff_t(place.offset), Entry{id, slot});
    // A chunk that reaches 512 rows is split into two chunks of 256.
    if (chunk.size() >= 2 * kChunkRows) {
        Chunk upper(chunk.begin() + std::ptrdiff_t(kChunkRows), chunk.end());
        chunk.resize(kChunkRows);
        chunks_.insert(chunks_.begin() + std::ptrdiff_t(place.chunk) + 1, std::move(upper));
    }
    ++size_;
    startsValid_ = false;
}

void LiveRows::remove(qint64 id)
{
    const auto found = slotOf_.find(id);
    if (found == slotOf_.end())
        return;
    const std::uint32_t slot = found->second;
    // The place is found before the slot's values are cleared, since the search compares them.
    const Place place = placeOf(slotKey(slot), id);
    Chunk &chunk = chunks_[place.chunk];
    chunk.erase(chunk.begin() + std::ptrdiff_t(place.offset));
    // An emptied chunk is dropped at once, which placeOf relies on when it reads rows.back().
    if (chunk.empty())
        chunks_.erase(chunks_.begin() + std::ptrdiff_t(place.chunk));
    if (width() > 0) {
        // The freed slot is reset to empty values and queued for the next insert to reuse.
        for (std::size_t i = 0; i < width(); ++i)
            keys_[std::size_t(slot) * width() + i] = SortValue();
        freeSlots_.push_back(slot);
    }
    slotOf_.erase(found);
    --size_;
    startsValid_ = false;
}

} // namespace store
