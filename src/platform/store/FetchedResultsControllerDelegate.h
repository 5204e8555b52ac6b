#pragma once

#include "store/FetchedResultsChangeType.h"
#include "store/IndexPath.h"

#include <optional>

namespace store {

class FetchedResultsController;
class ManagedObject;

// Told by a live query how its result changed after a save. One round is willChange, then one
// didChangeObject per changed object, then didChange. Index paths of deletions, moves and updates
// (indexPath) count in the result before the change; those of insertions, moves and updates
// (newIndexPath) count in the result after it, as a table's batch update expects. A round may also
// come with no object at all, when a batched fetch read the rest of its rows only together with the
// change: a list that counted the rows before should then count them again.
class FetchedResultsControllerDelegate {
public:
    virtual ~FetchedResultsControllerDelegate() = default;

    virtual void controllerWillChangeContent(FetchedResultsController &) {}
    virtual void controllerDidChangeObject(FetchedResultsController &, ManagedObject *, FetchedResultsChangeType,
                                           std::optional<IndexPath> /*indexPath*/,
                                           std::optional<IndexPath> /*newIndexPath*/)
    {
    }
    virtual void controllerDidChangeContent(FetchedResultsController &) {}
};

} // namespace store
