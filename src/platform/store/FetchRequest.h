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
};

} // namespace store
