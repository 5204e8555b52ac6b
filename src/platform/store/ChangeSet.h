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
    // The store was emptied in place (a damaged one replaced): every object known before is gone,
    // and what the store holds now must be read anew.
    bool storeReplaced = false;

    bool isEmpty() const { return inserted.empty() && deleted.empty() && updated.empty() && !storeReplaced; }
};

} // namespace store
