#include "store/FetchedResultsController.h"

#include "store/ChangeSet.h"
#include "store/FetchedResultsControllerDelegate.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/ManagedObjectModel.h"
#include "store/QueryBuilder.h"
#include "store/SqliteDatabase.h"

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

int chunkFor(std::size_t remaining)
{
    for (const int size : kChunkSizes) {
        if (std::size_t(size) >= remaining)
            return size;
    }
    return kChunkSizes[std::size(kChunkSizes) - 1];
}

// Whether a row id is among a few ids, quickly enough to ask it of every row of a long list.
class IdFilter {
public:
    explicit IdFilter(std::vector<qint64> ids) : ids_(std::move(ids))
    {
        std::sort(ids_.begin(), ids_.end());
        ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
    }
    bool contains(qint64 id) const
    {
        if (ids_.empty() || id < ids_.front() || id > ids_.back())
            return false;
        return std::binary_search(ids_.begin(), ids_.end(), id);
    }

private:
    std::vector<qint64> ids_;
};
} // namespace

struct FetchedResultsController::Report {
    qint64 id;
    FetchedResultsChangeType type;
    std::optional<IndexPath> indexPath;
    std::optional<IndexPath> newIndexPath;
};

FetchedResultsController::FetchedResultsController(FetchRequest request, ManagedObjectContext *context)
    : request_(std::move(request)), context_(context)
{
    listenerToken_ = context_->addChangeListener([this](const ChangeSet &changes) { apply(changes); });
}

FetchedResultsController::~FetchedResultsController()
{
    context_->removeChangeListener(listenerToken_);
}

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
    QString sql = QStringLiteral("SELECT t0.id");
    for (const QString &column : query->sortColumns())
        sql += QStringLiteral(", ") + column;
    sql += QStringLiteral(" FROM ") + query->fromClause() + query->whereClause() + query->orderClause();
    SqliteStatement select = context_->database_->prepare(sql, error);
    if (!select.isValid())
        return false;
    query->bindParameters(select);
    const std::vector<KeyPath> &keys = query->sortKeys();
    std::vector<qint64> ids;
    std::vector<SortValue> values;
    SqliteStatement::Step step;
    while ((step = select.step()) == SqliteStatement::Step::Row) {
        ids.push_back(select.int64(0));
        for (std::size_t i = 0; i < keys.size(); ++i)
            values.push_back(sortValueFromColumn(select, int(i) + 1, keys[i].type));
    }
    if (step == SqliteStatement::Step::Failed) {
        if (error)
            *error = context_->database_->lastError(Error::Code::ReadFailed, QStringLiteral("The store could not be read."));
        return false;
    }
    entity_ = *entity;
    width_ = keys.size();
    query_ = std::move(query);
    ids_ = std::move(ids);
    keys_ = std::move(values);
    fetched_ = true;
    return true;
}

int FetchedResultsController::numberOfObjectsInSection(int section) const
{
    return fetched_ && section == 0 ? int(ids_.size()) : 0;
}

ManagedObject *FetchedResultsController::objectFor(qint64 id) const
{
    return context_->objectWithId(ObjectId(entity_, id));
}

ManagedObject *FetchedResultsController::objectAtIndexPath(const IndexPath &indexPath) const
{
    if (!fetched_ || indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= int(ids_.size()))
        return nullptr;
    return objectFor(ids_[std::size_t(indexPath.row)]);
}

std::optional<IndexPath> FetchedResultsController::indexPathForObject(const ManagedObject *object) const
{
    if (!fetched_ || !object || object->objectId().entityIndex() != entity_)
        return std::nullopt;
    const qint64 id = object->objectId().rowId();
    const auto found = std::find(ids_.begin(), ids_.end(), id);
    if (found != ids_.end())
        return IndexPath{0, int(found - ids_.begin())};
    return std::nullopt;
}

std::vector<ManagedObject *> FetchedResultsController::fetchedObjects() const
{
    std::vector<ManagedObject *> objects;
    objects.reserve(ids_.size());
    for (const qint64 id : ids_)
        objects.push_back(objectFor(id));
    return objects;
}

QVariant FetchedResultsController::sortValueAt(const IndexPath &indexPath, int key) const
{
    if (!fetched_ || indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= int(ids_.size()) || key < 0
        || std::size_t(key) >= width_)
        return {};
    const SortValue &value = keys_[std::size_t(indexPath.row) * width_ + std::size_t(key)];
    if (const auto *number = std::get_if<qint64>(&value))
        return QVariant(*number);
    if (const auto *text = std::get_if<std::string>(&value))
        return QVariant(QString::fromUtf8(text->data(), qsizetype(text->size())));
    return {};
}

bool FetchedResultsController::before(const Row &a, const Row &b) const
{
    const int c = compareSortKeys(a.key.data(), b.key.data(), query_->ascending());
    return c != 0 ? c < 0 : a.id < b.id;
}

bool FetchedResultsController::before(const Row &row, std::size_t index) const
{
    const int c = compareSortKeys(row.key.data(), keyAt(index), query_->ascending());
    return c != 0 ? c < 0 : row.id < ids_[index];
}

bool FetchedResultsController::currentRows(const std::vector<qint64> &ids, std::vector<Row> &found)
{
    const std::vector<KeyPath> &keys = query_->sortKeys();
    QString head = QStringLiteral("SELECT t0.id");
    for (const QString &column : query_->sortColumns())
        head += QStringLiteral(", ") + column;
    head += QStringLiteral(" FROM ") + query_->fromClause() + QStringLiteral(" WHERE ");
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
    std::unordered_set<qint64> deleted;
    std::vector<qint64> candidates;
    for (const ObjectId &id : changes.deleted) {
        if (id.entityIndex() == entity_)
            deleted.insert(id.rowId());
    }
    for (const auto *list : {&changes.inserted, &changes.updated}) {
        for (const ObjectId &id : *list) {
            if (id.entityIndex() == entity_ && !deleted.contains(id.rowId()))
                candidates.push_back(id.rowId());
        }
    }
    if (deleted.empty() && candidates.empty())
        return;

    // Where the changed objects stand now: matching the predicate, with their sort values.
    std::vector<Row> now;
    if (!currentRows(candidates, now)) {
        foundation::Log::write(QStringLiteral("A live query could not read the saved changes of %1")
                                   .arg(request_.entityName));
        return;
    }
    std::unordered_map<qint64, std::size_t> nowById;
    for (std::size_t i = 0; i < now.size(); ++i)
        nowById.emplace(now[i].id, i);

    // Walk the old result once: what leaves it, what stays, what moves.
    std::vector<qint64> interest(candidates);
    interest.insert(interest.end(), deleted.begin(), deleted.end());
    const IdFilter filter(std::move(interest));
    struct Addition {
        Row row;
        std::optional<int> oldIndex;
        int oldRank = 0;
        int newIndex = 0;
        int newRank = 0;
    };
    std::vector<Addition> additions;
    const std::size_t count = ids_.size();
    std::vector<bool> leaves(count, false);
    std::unordered_map<qint64, int> stayingUpdates; // id -> old index
    std::vector<Report> reports;
    std::unordered_set<qint64> seen;
    int stableBefore = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const qint64 id = ids_[i];
        if (!filter.contains(id)) {
            ++stableBefore;
            continue;
        }
        seen.insert(id);
        const auto current = nowById.find(id);
        if (current == nowById.end()) { // deleted, or no longer matching
            leaves[i] = true;
            reports.push_back({id, FetchedResultsChangeType::Delete, IndexPath{0, int(i)}, std::nullopt});
            continue;
        }
        const Row &fresh = now[current->second];
        if (compareSortKeys(fresh.key.data(), keyAt(i), query_->ascending()) == 0) {
            stayingUpdates.emplace(id, int(i));
            ++stableBefore;
            continue;
        }
        leaves[i] = true;
        additions.push_back({fresh, int(i), stableBefore});
    }
    for (const Row &row : now) {
        if (!seen.contains(row.id))
            additions.push_back({row, std::nullopt, 0});
    }
    std::sort(additions.begin(), additions.end(),
              [this](const Addition &a, const Addition &b) { return before(a.row, b.row); });

    // Merge the rows that stay with the ones that come in, in sort order.
    std::vector<qint64> ids;
    std::vector<SortValue> keys;
    ids.reserve(count + additions.size());
    keys.reserve((count + additions.size()) * width_);
    std::size_t next = 0;
    int stableEmitted = 0;
    auto emitAdditionsBefore = [&](std::optional<std::size_t> bound) {
        while (next < additions.size() && (!bound || before(additions[next].row, *bound))) {
            Addition &addition = additions[next++];
            addition.newIndex = int(ids.size());
            addition.newRank = stableEmitted;
            ids.push_back(addition.row.id);
            for (SortValue &value : addition.row.key)
                keys.push_back(std::move(value));
        }
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (leaves[i])
            continue;
        emitAdditionsBefore(i);
        if (const auto staying = stayingUpdates.find(ids_[i]); staying != stayingUpdates.end()) {
            reports.push_back({ids_[i], FetchedResultsChangeType::Update, IndexPath{0, staying->second},
                               IndexPath{0, int(ids.size())}});
        }
        ids.push_back(ids_[i]);
        for (std::size_t k = 0; k < width_; ++k)
            keys.push_back(std::move(keys_[i * width_ + k]));
        ++stableEmitted;
    }
    emitAdditionsBefore(std::nullopt);

    for (const Addition &addition : additions) {
        if (!addition.oldIndex) {
            reports.push_back({addition.row.id, FetchedResultsChangeType::Insert, std::nullopt,
                               IndexPath{0, addition.newIndex}});
            continue;
        }
        // Its sort values changed; it moved only if it now stands elsewhere among the rows that stayed.
        const auto type = addition.oldRank == addition.newRank ? FetchedResultsChangeType::Update
                                                               : FetchedResultsChangeType::Move;
        reports.push_back({addition.row.id, type, IndexPath{0, *addition.oldIndex}, IndexPath{0, addition.newIndex}});
    }
    ids_ = std::move(ids);
    keys_ = std::move(keys);
    tell(reports);
}

void FetchedResultsController::tell(const std::vector<Report> &reports)
{
    if (reports.empty() || !delegate_)
        return;
    delegate_->controllerWillChangeContent(*this);
    for (const Report &report : reports)
        delegate_->controllerDidChangeObject(*this, objectFor(report.id), report.type, report.indexPath,
                                             report.newIndexPath);
    delegate_->controllerDidChangeContent(*this);
}

} // namespace store
