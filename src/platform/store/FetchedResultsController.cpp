/*
 * Runs one entity's fetch as SQL built by QueryBuilder and keeps the result as ids and sort values
 * in LiveRows, optionally reading only a first batch and a count, with the rest read later.
 * Construction registers apply as a change listener on the context, and destruction removes it;
 * performFetch must succeed before any query answers with rows. For each change set, apply reads
 * only the touched rows, in fixed-size id chunks, removes and reinserts those whose place changed,
 * and turns the differences into reports. tell passes these to the delegate in one round.
 * ensureComplete finishes a batched read on demand, even from const queries.
 */
#include "store/FetchedResultsController.h"

#include "store/ChangeSet.h"
#include "store/FetchedResultsControllerDelegate.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/ManagedObjectModel.h"
#include "store/QueryBuilder.h"
#include "store/SqliteDatabase.h"

#include "foundation/Dispatch.h"
#include "foundation/Log.h"

#include <QStringList>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace store {

namespace {
// Ids are looked up in chunks of these sizes (the last id repeated to fill a chunk), so a handful
// of prepared statements serves every save.
constexpr int kChunkSizes[] = {1, 8, 64, 256};

// Picks the smallest size that holds the remaining ids, else the largest. For example, 5 ids use
// 8; 300 ids use 256 first, and the remaining 44 then use 64.
int chunkFor(std::size_t remaining)
{
    for (const int size : kChunkSizes) {
        if (std::size_t(size) >= remaining)
            return size;
    }
    return kChunkSizes[std::size(kChunkSizes) - 1];
}

} // namespace

// One change as the delegate hears it: indexPath counts in the old result, newIndexPath in the new
// one, and each is absent where the change type has none.
struct FetchedResultsController::Report {
    qint64 id;
    FetchedResultsChangeType type;
    std::optional<IndexPath> indexPath;
    std::optional<IndexPath> newIndexPath;
};

FetchedResultsController::FetchedResultsController(FetchRequest request, ManagedObjectContext *context)
    : request_(std::move(request)), context_(context)
{
    // The listener captures this, so removing it in the destructor is what keeps the context from
    // calling into a destroyed controller.
    listenerToken_ = context_->addChangeListener([this](const ChangeSet &changes) { apply(changes); });
}

FetchedResultsController::~FetchedResultsController()
{
    context_->removeChangeListener(listenerToken_);
}

// Selects the id, then one column per sort key in query order. Values are appended flat, so row
// r's keys are entries r*keys through r*keys+keys-1, the layout LiveRows::assign takes.
bool FetchedResultsController::readRows(const QueryBuilder &query, int limit, std::vector<qint64> &ids,
                                        std::vector<SortValue> &values, Error *error) const
{
    QString sql = QStringLiteral("SELECT t0.id");
    for (const QString &column : query.sortColumns())
        sql += QStringLiteral(", ") + column;
    sql += QStringLiteral(" FROM ") + query.fromClause() + query.whereClause() + query.orderClause();
    // A limit of 0 adds no LIMIT clause, so every matching row is read.
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    SqliteStatement select = context_->database_->prepare(sql, error);
    if (!select.isValid())
        return false;
    query.bindParameters(select);
    const std::vector<KeyPath> &keys = query.sortKeys();
    SqliteStatement::Step step;
    while ((step = select.step()) == SqliteStatement::Step::Row) {
        ids.push_back(select.int64(0));
        for (std::size_t i = 0; i < keys.size(); ++i)
            values.push_back(sortValueFromColumn(select, int(i) + 1, keys[i].type));
    }
    // A Failed step turns the database's last error into ReadFailed. Rows appended before the
    // failure stay in the vectors, and callers discard them.
    if (step == SqliteStatement::Step::Failed) {
        if (error)
            *error = context_->database_->lastError(Error::Code::ReadFailed, QStringLiteral("The store could not be read."));
        return false;
    }
    return true;
}

// Uses the same FROM and WHERE as readRows but no ordering. It runs only for batched fetches, so
// the full size is known before every row is read.
std::optional<qint64> FetchedResultsController::countRows(const QueryBuilder &query, Error *error) const
{
    SqliteStatement select = context_->database_->prepare(
        QStringLiteral("SELECT count(*) FROM ") + query.fromClause() + query.whereClause(), error);
    if (!select.isValid())
        return std::nullopt;
    query.bindParameters(select);
    if (select.step() != SqliteStatement::Step::Row) {
        if (error)
            *error = context_->database_->lastError(Error::Code::ReadFailed, QStringLiteral("The store could not be read."));
        return std::nullopt;
    }
    return select.int64(0);
}

// Builds the query from the request, optionally counts, reads the first rows, and only then
// replaces the controller's state.
bool FetchedResultsController::performFetch(Error *error)
{
    if (!context_->checkUsable(error))
        return false;
    const auto entity = context_->entityFor(request_, error);
    if (!entity)
        return false;
    auto query = std::make_unique<QueryBuilder>(context_->managedObjectModel(), *entity);
    if (!query->setPredicate(request_.predicate, error) || !query->setSortDescriptors(request_.sortDescriptors, error))
        return false;
    // A negative batch size counts as 0, meaning every row is read at once.
    const int batch = std::max(0, request_.fetchBatchSize);
    std::optional<qint64> total;
    // The count comes first, then the first batch. For example, a batch of 50 over 1000 matching
    // rows leaves total_ at 1000 while rows_ holds 50.
    if (batch > 0 && !(total = countRows(*query, error)))
        return false;
    std::vector<qint64> ids;
    std::vector<SortValue> values;
    if (!readRows(*query, batch, ids, values, error))
        return false;
    // Nothing of the controller changes until every read has succeeded, so a failed call keeps the
    // previous result and query.
    entity_ = *entity;
    rows_ = LiveRows(query->ascending());
    rows_.assign(ids, std::move(values));
    query_ = std::move(query);
    fetched_ = true;
    total_ = total ? int(*total) : int(rows_.size());
    // complete_ stays true when no count was taken, and when the first batch already holds every
    // counted row.
    complete_ = !total || int(rows_.size()) >= total_;
    if (!complete_) {
        // The queued task holds only a weak pointer to alive_, which dies with the controller, so
        // a task that runs after destruction does nothing.
        std::weak_ptr<bool> alive = alive_;
        foundation::Dispatch::toMain([this, alive] {
            if (alive.lock())
                ensureComplete();
        });
    }
    return true;
}

void FetchedResultsController::ensureComplete() const
{
    if (complete_)
        return;
    // The rest of the result is part of what the controller answers, not a change of it: reading
    // it is allowed from the const queries that need it.
    auto *self = const_cast<FetchedResultsController *>(this);
    // complete_ is set before the read, so a failed read is not retried by every later query; the
    // result then shrinks to the rows already held.
    self->complete_ = true;
    std::vector<qint64> ids;
    std::vector<SortValue> values;
    Error error;
    // A limit of 0 reads the whole result from the start, and assign replaces the first batch with
    // it.
    if (!readRows(*query_, 0, ids, values, &error)) {
        foundation::Log::write(QStringLiteral("A live query could not read the rest of %1: %2")
                                   .arg(request_.entityName, error.description()));
        self->total_ = int(rows_.size());
        return;
    }
    // Rows saved since the first ones were read come in here already; a list that counted the
    // result before hears of it with the next change (see apply).
    self->rows_.assign(ids, std::move(values));
    // From here total_ equals the rows held, which may differ from the count taken at fetch time;
    // apply compares the two.
    self->total_ = int(rows_.size());
}

int FetchedResultsController::numberOfObjectsInSection(int section) const
{
    // Answers total_ rather than rows_.size(), so a batched list can size itself before the rest
    // is read.
    return fetched_ && section == 0 ? total_ : 0;
}

ManagedObject *FetchedResultsController::objectFor(qint64 id) const
{
    return context_->objectWithId(ObjectId(entity_, id));
}

ManagedObject *FetchedResultsController::objectAtIndexPath(const IndexPath &indexPath) const
{
    // Asking for a row past the first batch reads the rest before looking.
    if (fetched_ && indexPath.row >= int(rows_.size()))
        ensureComplete();
    if (!fetched_ || indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= int(rows_.size()))
        return nullptr;
    return objectFor(rows_.idAt(std::size_t(indexPath.row)));
}

std::optional<IndexPath> FetchedResultsController::indexPathForObject(const ManagedObject *object) const
{
    // An object of another entity cannot be in the result. The lookup reads the whole result,
    // since the object may lie beyond the first batch.
    if (!fetched_ || !object || object->objectId().entityIndex() != entity_)
        return std::nullopt;
    ensureComplete();
    if (const auto index = rows_.indexOf(object->objectId().rowId()))
        return IndexPath{0, int(*index)};
    return std::nullopt;
}

std::vector<ManagedObject *> FetchedResultsController::fetchedObjects() const
{
    ensureComplete();
    std::vector<ManagedObject *> objects;
    objects.reserve(rows_.size());
    for (const qint64 id : rows_.ids())
        objects.push_back(objectFor(id));
    return objects;
}

std::vector<ObjectId> FetchedResultsController::fetchedObjectIds() const
{
    ensureComplete();
    std::vector<ObjectId> ids;
    ids.reserve(rows_.size());
    for (const qint64 id : rows_.ids())
        ids.emplace_back(entity_, id);
    return ids;
}

QVariant FetchedResultsController::sortValueAt(const IndexPath &indexPath, int key) const
{
    if (fetched_ && indexPath.row >= int(rows_.size()))
        ensureComplete();
    if (!fetched_ || indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= int(rows_.size()) || key < 0
        || std::size_t(key) >= rows_.width())
        return {};
    // keyAt gives the row's width() values, and key picks one of them. Any value that is neither
    // an integer nor text gives an invalid QVariant.
    const SortValue &value = rows_.keyAt(std::size_t(indexPath.row))[key];
    if (const auto *number = std::get_if<qint64>(&value))
        return QVariant(*number);
    if (const auto *text = std::get_if<std::string>(&value))
        return QVariant(QString::fromUtf8(text->data(), qsizetype(text->size())));
    return {};
}

// Reads the current id and sort values of the given ids among the rows that still match the
// predicate. An id that no longer matches or no longer exists yields no row, which apply reads as
// leaving.
bool FetchedResultsController::currentRows(const std::vector<qint64> &ids, std::vector<Row> &found)
{
    const std::vector<KeyPath> &keys = query_->sortKeys();
    QString head = QStringLiteral("SELECT t0.id");
    for (const QString &column : query_->sortColumns())
        head += QStringLiteral(", ") + column;
    head += QStringLiteral(" FROM ") + query_->fromClause() + QStringLiteral(" WHERE ");
    // The query's own condition is kept in parentheses, so an OR inside it cannot escape the AND
    // with the id list.
    if (!query_->condition().isEmpty())
        head += QLatin1Char('(') + query_->condition() + QStringLiteral(") AND ");
    std::size_t done = 0;
    while (done < ids.size()) {
        const int chunk = chunkFor(ids.size() - done);
        QStringList marks;
        for (int i = 0; i < chunk; ++i)
            marks << QStringLiteral("?");
        SqliteStatement select = context_->database_->prepare(
            head + QStringLiteral("t0.id IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), nullptr);
        if (!select.isValid())
            return false;
        // The query's own parameters take the first positions, and the ids are bound from the
        // position it returns onward.
        int position = query_->bindParameters(select);
        for (int i = 0; i < chunk; ++i)
            select.bindInt64(position++, ids[std::min(done + std::size_t(i), ids.size() - 1)]);
        SqliteStatement::Step step;
        while ((step = select.step()) == SqliteStatement::Step::Row) {
            Row row{select.int64(0), {}};
            for (std::size_t i = 0; i < keys.size(); ++i)
                row.key.push_back(sortValueFromColumn(select, int(i) + 1, keys[i].type));
            found.push_back(std::move(row));
        }
        // A failed step abandons the whole read. Rows already pushed stay in found, and the caller
        // discards them.
        if (step == SqliteStatement::Step::Failed)
            return false;
        done += std::size_t(chunk);
    }
    return true;
}

void FetchedResultsController::apply(const ChangeSet &changes)
{
    if (!fetched_)
        return;
    // Nothing read before holds, so the result is read anew and the delegate gets a reload round
    // with no objects.
    if (changes.storeReplaced) {
        // Nothing known before holds: the result is read anew, and the delegate reloads.
        const auto refetched = performFetch();
        // If the new read fails, the result becomes empty rather than stale, and the delegate
        // still hears a round.
        if (!refetched) {
            rows_ = LiveRows(query_->ascending());
            total_ = 0;
            complete_ = true;
        }
        tell({}, true);
        return;
    }
    // A batched fetch whose rest is read only now already holds this change: the rows it promised
    // may differ from the rows it has, which its delegate must hear of even if nothing else moved.
    const int promised = total_;
    ensureComplete();
    // For example, a fetch counted 1000 rows but now holds 1003, so the delegate gets a round even
    // if this change touched none of them.
    const bool recounted = total_ != promised;
    // A deleted object is not read again: it leaves the result.
    std::vector<qint64> candidates;
    std::unordered_set<qint64> touched;
    // Deleted ids enter touched but not candidates, so they count as changed without being read.
    // An id both deleted and updated is treated as deleted.
    for (const ObjectId &id : changes.deleted) {
        if (id.entityIndex() == entity_)
            touched.insert(id.rowId());
    }
    for (const auto *list : {&changes.inserted, &changes.updated}) {
        for (const ObjectId &id : *list) {
            // insert(...).second keeps each id once across the inserted and updated lists.
            if (id.entityIndex() == entity_ && touched.insert(id.rowId()).second)
                candidates.push_back(id.rowId());
        }
    }
    // With no object of this entity touched, a round goes out only when the batched count changed.
    if (touched.empty()) {
        if (recounted)
            tell({}, true);
        return;
    }

    // Where the changed objects stand now: matching the predicate, with their sort values.
    std::vector<Row> now;
    // On a read failure the result stays as it was and the delegate hears nothing of this change.
    if (!currentRows(candidates, now)) {
        foundation::Log::write(QStringLiteral("A live query could not read the saved changes of %1")
                                   .arg(request_.entityName));
        return;
    }
    std::unordered_map<qint64, std::size_t> nowById;
    for (std::size_t i = 0; i < now.size(); ++i)
        nowById.emplace(now[i].id, i);

    // What each touched row of the old result does: leave, stay (perhaps updated), or move. Only the
    // touched rows are looked at, each found by its sort values.
    struct Addition {
        Row row;
        std::optional<int> oldIndex;
        int oldRank = 0; // rows that stay, before it in the old result
        int newIndex = 0;
    };
    std::vector<Addition> additions;
    std::vector<Report> reports;
    std::vector<int> leaving;        // old indexes of the rows that leave or move
    std::vector<qint64> outgoing;    // their ids
    std::vector<std::pair<qint64, int>> stayingOld;
    for (const qint64 id : touched) {
        const auto oldIndex = rows_.indexOf(id);
        const auto current = nowById.find(id);
        // A touched id missing from the old result enters only if it matches now; otherwise it is
        // ignored.
        if (!oldIndex) {
            if (current != nowById.end())
                additions.push_back({std::move(now[current->second]), std::nullopt});
            continue;
        }
        if (current == nowById.end()) { // deleted, or no longer matching
            leaving.push_back(int(*oldIndex));
            outgoing.push_back(id);
            reports.push_back({id, FetchedResultsChangeType::Delete, IndexPath{0, int(*oldIndex)}, std::nullopt});
            continue;
        }
        Row &fresh = now[current->second];
        // Equal sort values mean the row keeps its place, since ties fall to the id. It is
        // reported as an update without being removed.
        if (compareSortKeys(fresh.key.data(), rows_.keyOf(id), query_->ascending()) == 0) {
            stayingOld.emplace_back(id, int(*oldIndex));
            continue;
        }
        // Changed sort values: the row is removed and reinserted, and its old index is kept to
        // decide later between update and move.
        leaving.push_back(int(*oldIndex));
        outgoing.push_back(id);
        additions.push_back({std::move(fresh), int(*oldIndex)});
    }
    // The old indexes are sorted so that lower_bound can count those before a given row.
    std::sort(leaving.begin(), leaving.end());
    // Deletes go first, ordered by their old index.
    std::sort(reports.begin(), reports.end(),
              [](const Report &a, const Report &b) { return a.indexPath->row < b.indexPath->row; });
    for (Addition &addition : additions) {
        if (addition.oldIndex) {
            // oldRank is the row's old place among the rows that stay. For example, old index 5
            // with rows 1, 3 and 5 leaving counts 2 before it, giving rank 3.
            const auto leftBefore = std::lower_bound(leaving.begin(), leaving.end(), *addition.oldIndex) - leaving.begin();
            addition.oldRank = *addition.oldIndex - int(leftBefore);
        }
    }

    // Out with the rows that leave, in with the ones that come, each in its place.
    for (const qint64 id : outgoing)
        rows_.remove(id);
    for (Addition &addition : additions)
        rows_.insert(addition.row.id, std::move(addition.row.key));

    // New indexes are read only after every insertion, so each counts in the final result.
    for (Addition &addition : additions)
        addition.newIndex = int(*rows_.indexOf(addition.row.id));
    std::sort(additions.begin(), additions.end(),
              [](const Addition &a, const Addition &b) { return a.newIndex < b.newIndex; });
    std::vector<Report> updates;
    // A row that stays keeps its relative order, but its index can shift as other rows leave or
    // arrive, so old and new indexes both go in.
    for (const auto &[id, oldIndex] : stayingOld)
        updates.push_back({id, FetchedResultsChangeType::Update, IndexPath{0, oldIndex},
                           IndexPath{0, int(*rows_.indexOf(id))}});
    std::sort(updates.begin(), updates.end(),
              [](const Report &a, const Report &b) { return a.newIndexPath->row < b.newIndexPath->row; });
    reports.insert(reports.end(), updates.begin(), updates.end());
    for (std::size_t i = 0; i < additions.size(); ++i) {
        const Addition &addition = additions[i];
        if (!addition.oldIndex) {
            reports.push_back({addition.row.id, FetchedResultsChangeType::Insert, std::nullopt,
                               IndexPath{0, addition.newIndex}});
            continue;
        }
        // Its sort values changed; it moved only if it now stands elsewhere among the rows that stayed.
        const int newRank = addition.newIndex - int(i);
        const auto type = addition.oldRank == newRank ? FetchedResultsChangeType::Update : FetchedResultsChangeType::Move;
        reports.push_back({addition.row.id, type, IndexPath{0, *addition.oldIndex}, IndexPath{0, addition.newIndex}});
    }
    total_ = int(rows_.size());
    // Reports go out as deletes by old index, then updates by new index, then inserts and moves by
    // new index.
    tell(reports, recounted);
}

void FetchedResultsController::tell(const std::vector<Report> &reports, bool always)
{
    // With no delegate, nothing is sent. An empty list is sent only when always is set, as a
    // willChange and didChange pair with no objects.
    if ((reports.empty() && !always) || !delegate_)
        return;
    delegate_->controllerWillChangeContent(*this);
    for (const Report &report : reports)
        delegate_->controllerDidChangeObject(*this, objectFor(report.id), report.type, report.indexPath,
                                             report.newIndexPath);
    delegate_->controllerDidChangeContent(*this);
}

} // namespace store
