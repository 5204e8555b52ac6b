#pragma once

#include <compare>

namespace store {

// A row of a live query's result: its section and its row within the section.
struct IndexPath {
    int section = 0;
    int row = 0;

    constexpr auto operator<=>(const IndexPath &) const = default;
};

} // namespace store
