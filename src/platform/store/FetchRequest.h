#pragma once

#include "store/Predicate.h"
#include "store/SortDescriptor.h"

#include <QString>

#include <vector>

namespace store {

// Which objects of one entity to fetch or count, and in which order. Objects that compare equal on
// every sort key come in the order they were first saved.
struct FetchRequest {
    explicit FetchRequest(QString entity, Predicate where = {}, std::vector<SortDescriptor> sort = {})
        : entityName(std::move(entity)), predicate(std::move(where)), sortDescriptors(std::move(sort))
    {
    }

    QString entityName;
    Predicate predicate;
    std::vector<SortDescriptor> sortDescriptors;
    int fetchLimit = 0; // 0: no limit
    // For a live query: read this many rows (and the count) at once, the rest on the next turn of
    // the event loop or as soon as anything beyond them is asked for. 0: everything at once.
    // Fetches and counts ignore it.
    int fetchBatchSize = 0;
};

} // namespace store
