#pragma once

#include "store/Error.h"
#include "store/FetchRequest.h"
#include "store/IndexPath.h"
#include "store/LiveRows.h"
#include "store/ObjectId.h"
#include "store/SortKey.h"

#include <memory>
#include <optional>
#include <vector>

namespace store {

class FetchedResultsControllerDelegate;
class ManagedObject;
class ManagedObjectContext;
class QueryBuilder;
struct ChangeSet;

// A live query for a list: the saved objects of one entity that match a predicate, in sort order
// (ties broken by the order the objects were first saved), in one section. It keeps only the ids
// and sort values in memory; objects are handed out as the context's faults, so no list reads
// values it does not show.
//
// With a fetch batch size, performFetch reads only the first rows and the count, so a list can show
// its first screen at once; the rest is read on the next turn of the event loop, or before anything
// needs it (a row beyond the first ones, a lookup, the next change).
//
// After each save of any context over the store (once the news has reached this controller's
// context) it works out which of its objects were inserted, deleted, moved or updated, and tells
// its delegate. It reads only the changed objects' rows and touches only their places in the
// result, so a save costs about the same in a long list as in a short one. The fetch limit does not
// apply. The context must outlive the controller.
class FetchedResultsController {
public:
    FetchedResultsController(FetchRequest request, ManagedObjectContext *context);
    ~FetchedResultsController();
    FetchedResultsController(const FetchedResultsController &) = delete;
    FetchedResultsController &operator=(const FetchedResultsController &) = delete;

    const FetchRequest &fetchRequest() const { return request_; }
    ManagedObjectContext *managedObjectContext() const { return context_; }
    void setDelegate(FetchedResultsControllerDelegate *delegate) { delegate_ = delegate; }
    FetchedResultsControllerDelegate *delegate() const { return delegate_; }

    bool performFetch(Error *error = nullptr);

    int numberOfSections() const { return fetched_ ? 1 : 0; }
    int numberOfObjectsInSection(int section) const;
    // nullptr outside the result.
    ManagedObject *objectAtIndexPath(const IndexPath &indexPath) const;
    std::optional<IndexPath> indexPathForObject(const ManagedObject *object) const;
    std::vector<ManagedObject *> fetchedObjects() const;
    // The ids of the result in order, without making or reading any object.
    std::vector<ObjectId> fetchedObjectIds() const;
    // The value of the sort key with that position at a row, as held for ordering (text as QString,
    // integers as qint64), without reading the object; invalid outside the result or when missing.
    QVariant sortValueAt(const IndexPath &indexPath, int key = 0) const;

private:
    struct Row {
        qint64 id;
        SortKey key;
    };
    struct Report;

    // Reads the rows in order, at most `limit` of them (0: all).
    bool readRows(const QueryBuilder &query, int limit, std::vector<qint64> &ids, std::vector<SortValue> &values,
                  Error *error) const;
    std::optional<qint64> countRows(const QueryBuilder &query, Error *error) const;
    // Reads the rows a batched fetch left for later; does nothing once the whole result is in.
    void ensureComplete() const;
    void apply(const ChangeSet &changes);
    bool currentRows(const std::vector<qint64> &ids, std::vector<Row> &found);
    ManagedObject *objectFor(qint64 id) const;
    void tell(const std::vector<Report> &reports, bool always = false);

    FetchRequest request_;
    ManagedObjectContext *context_;
    FetchedResultsControllerDelegate *delegate_ = nullptr;
    int entity_ = -1;
    std::unique_ptr<QueryBuilder> query_;
    bool fetched_ = false;
    LiveRows rows_;
    int listenerToken_ = 0;
    // A batched fetch: whether every row is in, and how many rows the result has meanwhile.
    bool complete_ = true;
    int total_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace store
