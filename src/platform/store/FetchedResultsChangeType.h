#pragma once

namespace store {

// How one object of a live query changed.
enum class FetchedResultsChangeType {
    Insert = 1,
    Delete = 2,
    Move = 3,
    Update = 4,
};

} // namespace store
