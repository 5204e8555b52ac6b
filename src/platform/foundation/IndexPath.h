#pragma once

#include <QHashFunctions>

#include <compare>

namespace foundation {

// A row's address in a sectioned list: its section and its row within the section. Tables and
// live queries both count rows this way, so one address passes from a query's change to a table.
struct IndexPath {
    int section = 0;
    int row = 0;

    static constexpr IndexPath forRow(int row, int section) { return IndexPath{section, row}; }

    friend constexpr auto operator<=>(const IndexPath &, const IndexPath &) = default;
};

inline size_t qHash(const IndexPath &path, size_t seed = 0) noexcept
{
    return qHashMulti(seed, path.section, path.row);
}

} // namespace foundation
