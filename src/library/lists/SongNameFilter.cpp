/*
 * Prefix search over a name-sorted song list. Names are read once from the list's sort values into
 * a cache, and each search compares the folded typed text with the folded start of each name.
 * prepare rebuilds the cache when it was never built or when the row count changed; a change that
 * keeps the count needs invalidate().
 */
#include "library/lists/SongNameFilter.h"

#include "store/FetchedResultsController.h"
#include "store/TextFolding.h"

namespace {
QString fold(const QString &text)
{
    return store::foldText(text, true, true);
}

// Whether folding the text maps each UTF-16 unit to exactly one unit of its own, so that the
// fold of a prefix is the prefix of the fold.
bool foldsUnitByUnit(const QString &text)
{
    for (const QChar c : text) {
        // Only ASCII text counts as unit-by-unit; any unit of 0x80 or above sends the name to
        // folding at each search.
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}
} // namespace

bool SongNameFilter::matches(const QString &name, const QString &text)
{
    if (name.size() < text.size())
        return false;
    return fold(name.left(text.size())) == fold(text);
}

void SongNameFilter::build(const store::FetchedResultsController &list)
{
    const int rows = list.numberOfObjectsInSection(0);
    entries_.clear();
    entries_.reserve(std::size_t(rows));
    for (int row = 0; row < rows; ++row) {
        Entry entry;
        entry.name = list.sortValueAt(store::IndexPath{0, row}).toString();
        entry.simple = foldsUnitByUnit(entry.name);
        entry.folded = entry.simple ? entry.name.toCaseFolded() : QString();
        entries_.push_back(std::move(entry));
    }
    built_ = true;
}

void SongNameFilter::prepare(const store::FetchedResultsController &list)
{
    if (!built_ || int(entries_.size()) != list.numberOfObjectsInSection(0))
        build(list);
}

std::vector<int> SongNameFilter::search(const store::FetchedResultsController &list, const QString &text)
{
    prepare(list);
    const QString foldedText = fold(text);
    const qsizetype length = text.size();
    std::vector<int> rows;
    for (std::size_t row = 0; row < entries_.size(); ++row) {
        const Entry &entry = entries_[row];
        if (entry.name.size() < length)
            continue;
        // "Abba" with the text "ab" compares "ab" with "ab" and matches. An empty text has length
        // 0, so every entry matches.
        const bool match = entry.simple ? QStringView(entry.folded).left(length) == foldedText
                                        : fold(entry.name.left(length)) == foldedText;
        if (match)
            rows.push_back(int(row));
    }
    return rows;
}
