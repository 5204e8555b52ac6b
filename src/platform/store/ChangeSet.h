#pragma once

#include "store/ObjectId.h"

#include <vector>

namespace store {

// What one save changed, by object id: told to the saving context's listeners at once and to every
// other context's listeners once the change has reached that context.
struct ChangeSet {
    std::vector<ObjectId> inserted;
    std::vector<ObjectId> deleted;
    std::vector<ObjectId> updated;

    bool isEmpty() const { return inserted.empty() && deleted.empty() && updated.empty(); }
};

} // namespace store
