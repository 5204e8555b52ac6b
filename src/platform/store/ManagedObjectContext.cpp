/*
 * Keeps one managed object per row id for its own store connection, loads rows lazily into faults,
 * and tracks inserts, updates and deletes in lists with per-entity counts, writing them in one
 * immediate transaction on save. Fetches and counts go to SQL; when the entity has unsaved
 * changes, the store's rows are merged in memory with the changed objects, re-testing the
 * predicate and rebuilding sort keys. After a save the change set goes to local listeners and,
 * through the coordinator, to other contexts, whose channels mergePendingChanges drains before
 * fetches, counts, inserts and saves. A store generation number detects a replaced store; the
 * context then retires every object and tells its listeners.
 */
#include "store/ManagedObjectContext.h"

#include "store/ContextChannel.h"
#include "store/KeyPath.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectModel.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/PredicateNode.h"
#include "store/QueryBuilder.h"
#include "store/SortKey.h"
#include "store/SqlNames.h"
#include "store/SqliteDatabase.h"
#include "store/TextFolding.h"
#include "store/ValueTypes.h"

#include "foundation/Dispatch.h"

#include <QStringList>

#include <algorithm>
#include <unordered_set>

namespace store {

namespace {
// One bit per property index in the 64-bit masks dataLoaded_ and changed_; relationship bits
// follow the attribute bits, so with 3 attributes relationship 1 is bit 4.
quint64 bit(int index)
{
    return quint64(1) << index;
}

// Gives the offset of the first relationship bit in changed_.
int attributeCount(const ManagedObject &object)
{
    return int(object.entity().attributes().size());
}

// Wraps the connection's last error as a read failure for fetches and counts.
Error readError(SqliteDatabase &database)
{
    return database.lastError(Error::Code::ReadFailed, QStringLiteral("The store could not be read."));
}
} // namespace

// Opens its own connection and works out, per entity, the column list for a full load: every
// non-data attribute, then every to-one, in model order, which applyRow reads back in the same
// order.
ManagedObjectContext::ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator,
                                           ConcurrencyType type)
    : coordinator_(std::move(coordinator)),
      model_(coordinator_->managedObjectModel()),
      type_(type),
      channel_(std::make_shared<ContextChannel>())
{
    // Records the generation seen at creation; storeWasReplaced compares against it.
    storeGeneration_ = coordinator_->storeGeneration();
    // Damage that the connection meets belongs to the store this context works in, which may be one
    // replaced while its read went on.
    database_ = coordinator_->openConnection(&connectionError_, [this] { return storeGeneration_; });
    // One counter per entity, raised when an object joins the inserted, updated or deleted list
    // and lowered when it leaves one.
    dirtyCount_.assign(model_.entities().size(), 0);
    for (const EntityDescription &entity : model_.entities()) {
        LoadShape shape;
        for (std::size_t a = 0; a < entity.attributes().size(); ++a) {
            // Data attributes are left out of the shared load and are read one at a time by
            // loadData.
            if (entity.attributes()[a].type != AttributeType::Data) {
                shape.columns += QStringLiteral(", t0.") + quoted(entity.attributes()[a].name);
                shape.attributes.push_back(int(a));
            }
        }
        for (std::size_t r = 0; r < entity.relationships().size(); ++r) {
            if (!entity.relationships()[r].toMany) {
                shape.columns += QStringLiteral(", t0.") + quoted(entity.relationships()[r].name);
                shape.toOnes.push_back(int(r));
            }
        }
        shapes_.push_back(shape);
    }
    // Other types set no wake hook here, so their arrived changes wait until a call that runs
    // mergePendingChanges.
    if (type_ == ConcurrencyType::MainQueue) {
        // The context lives and dies on the main thread, where the queued merge runs too, so the
        // owner pointer tells there whether the context is still alive.
        channel_->owner = this;
        std::weak_ptr<ContextChannel> weakChannel = channel_;
        // Holds the channel weakly and checks owner, so a merge queued to the main thread after
        // the context has died does nothing.
        channel_->wake = [weakChannel] {
            foundation::Dispatch::toMain([weakChannel] {
                if (auto channel = weakChannel.lock(); channel && channel->owner)
                    static_cast<ManagedObjectContext *>(channel->owner)->mergePendingChanges();
            });
        };
    }
    // Registers the channel so that saves made by other contexts can reach this one.
    coordinator_->attach(channel_);
}

ManagedObjectContext::~ManagedObjectContext()
{
    // Clears owner so that a merge already queued on the main thread skips this context.
    channel_->owner = nullptr;
}

const ManagedObjectModel &ManagedObjectContext::managedObjectModel() const
{
    return model_;
}

// ---- objects ----

ManagedObject *ManagedObjectContext::registerObject(const ObjectId &id)
{
    // Returns the single object this context holds for the id, making an empty fault of the
    // entity's class on first request without reading the store.
    auto found = objects_.find(id);
    if (found != objects_.end())
        return found->second.get();
    const EntityDescription &entity = model_.entity(id.entityIndex());
    std::unique_ptr<ManagedObject> object = entity.makeObject();
    object->context_ = this;
    object->entity_ = &entity;
    object->id_ = id;
    ManagedObject *raw = object.get();
    objects_.emplace(id, std::move(object));
    return raw;
}

ManagedObject *ManagedObjectContext::objectWithId(const ObjectId &id)
{
    // Rejects null ids and entity indexes beyond the model; otherwise returns the object as a
    // fault, even when its row does not exist.
    if (id.isNull() || id.entityIndex() >= int(model_.entities().size()))
        return nullptr;
    return registerObject(id);
}

ManagedObject *ManagedObjectContext::existingObjectWithId(const ObjectId &id)
{
    // Merges first so that a deletion saved elsewhere is seen. fulfil then reads the row, and a
    // missing row marks the object gone, which gives null; a failed read still returns the fault.
    mergePendingChanges();
    ManagedObject *object = objectWithId(id);
    if (!object)
        return nullptr;
    fulfil(*object);
    return object->gone_ ? nullptr : object;
}

void ManagedObjectContext::ensureStorage(ManagedObject &object) const
{
    // Sizes the value and to-one arrays on first use, or after refault has cleared them; both
    // being empty means neither has been sized.
    if (object.values_.empty() && object.toOne_.empty()) {
        object.values_.resize(object.entity().attributes().size());
        object.toOne_.resize(object.entity().relationships().size(), nullptr);
    }
}

// Reads columns from firstColumn on, in LoadShape order: non-data attributes, then to-one ids.
// With 2 attributes and 1 to-one starting at column 1, columns 1 and 2 are values and column 3 is
// the link id.
void ManagedObjectContext::applyRow(ManagedObject &object, const SqliteStatement &row, int firstColumn)
{
    ensureStorage(object);
    const LoadShape &shape = shapes_[std::size_t(object.id_.entityIndex())];
    int column = firstColumn;
    for (const int attribute : shape.attributes)
        object.values_[std::size_t(attribute)] = row.value(column++);
    for (const int relationship : shape.toOnes) {
        // A null column means no link; otherwise the destination object is looked up, or made as a
        // fault without loading it.
        const int destination = model_.link(object.id_.entityIndex(), relationship).destination;
        object.toOne_[std::size_t(relationship)] =
            row.isNull(column) ? nullptr : registerObject(ObjectId(destination, row.int64(column)));
        ++column;
    }
    object.loaded_ = true;
}

// Loads a fault's non-data values once. Inserted objects already hold everything in memory, and
// gone objects have no row to read.
void ManagedObjectContext::fulfil(ManagedObject &object)
{
    if (object.loaded_ || object.inserted_ || object.gone_)
        return;
    ensureStorage(object);
    // After the store was replaced the object's row may be another object's: it stays a fault
    // until the context takes the replacement in.
    if (!database_ || storeWasReplaced())
        return;
    const LoadShape &shape = shapes_[std::size_t(object.id_.entityIndex())];
    // Selects the id plus the shape's columns, so applyRow starts at column 1.
    SqliteStatement select = database_->prepare(QStringLiteral("SELECT t0.id%1 FROM %2 AS t0 WHERE t0.id = ?")
                                                    .arg(shape.columns, quoted(object.entity().name())),
                                                nullptr);
    if (!select.isValid())
        return;
    select.bindInt64(1, object.id_.rowId());
    switch (select.step()) {
    case SqliteStatement::Step::Row:
        applyRow(object, select, 1);
        return;
    case SqliteStatement::Step::Done: // the row has gone
        object.loaded_ = true;
        object.gone_ = true;
        return;
    case SqliteStatement::Step::Failed: // stays a fault; read again at next use
        return;
    }
}

// Reads one data attribute on its own and records it in dataLoaded_, so each is read at most once
// per fault. A missing row stores an invalid value but still counts as read.
void ManagedObjectContext::loadData(ManagedObject &object, int attribute)
{
    ensureStorage(object);
    if (object.inserted_ || object.gone_ || (object.dataLoaded_ & bit(attribute)) || !database_ || storeWasReplaced())
        return;
    SqliteStatement select = database_->prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE id = ?")
            .arg(quoted(object.entity().attributes()[std::size_t(attribute)].name), quoted(object.entity().name())),
        nullptr);
    if (!select.isValid())
        return;
    select.bindInt64(1, object.id_.rowId());
    const SqliteStatement::Step step = select.step();
    // A failed read leaves the bit clear, so the next access tries again.
    if (step == SqliteStatement::Step::Failed)
        return;
    object.values_[std::size_t(attribute)] = step == SqliteStatement::Step::Row ? select.value(0) : QVariant();
    object.dataLoaded_ |= bit(attribute);
}

// Drops every cached value and the change mask, so the next access reads the row again; the
// pending lists and their flags are left to the caller.
void ManagedObjectContext::refault(ManagedObject &object)
{
    object.loaded_ = false;
    object.dataLoaded_ = 0;
    object.changed_ = 0;
    object.values_.clear();
    object.toOne_.clear();
}

void ManagedObjectContext::refreshObject(ManagedObject *object)
{
    // Objects with unsaved changes are not refaulted, since that would drop their new values while
    // they stay in the pending lists.
    if (!object || object->context_ != this || object->hasChanges() || object->gone_)
        return;
    refault(*object);
}

bool ManagedObjectContext::isLive(const ManagedObject &object) const
{
    // Only objects of this context that are neither deleted nor gone may be changed or linked to.
    return object.context_ == this && !object.deleted_ && !object.gone_;
}

// ---- values ----

QVariant ManagedObjectContext::attributeValue(const ManagedObject &constObject, const QString &key)
{
    // An unknown key gives an invalid value; the const object is cast because reading may load it.
    const auto attribute = constObject.entity().attributeIndex(key);
    if (!attribute)
        return QVariant();
    return attributeAt(const_cast<ManagedObject &>(constObject), *attribute);
}

QVariant ManagedObjectContext::attributeAt(ManagedObject &object, int attribute)
{
    // A data attribute is fetched alone; the others come with the whole row.
    if (object.entity().attributes()[std::size_t(attribute)].type == AttributeType::Data)
        loadData(object, attribute);
    else
        fulfil(object);
    // Sizes the arrays even when loading was skipped, for example for a gone object or after a
    // failed read, so the index is in range; such a read gives an invalid value.
    ensureStorage(object);
    return object.values_[std::size_t(attribute)];
}

bool ManagedObjectContext::setAttributeValue(ManagedObject &object, const QString &key, const QVariant &value)
{
    const auto attribute = object.entity().attributeIndex(key);
    if (!attribute || !isLive(object))
        return false;
    const AttributeType type = object.entity().attributes()[std::size_t(*attribute)].type;
    // normalizedValue converts to the stored type; a value it cannot convert is refused and
    // nothing changes.
    const auto normalized = normalizedValue(value, type);
    if (!normalized)
        return false;
    ensureStorage(object);
    if (type == AttributeType::Data) {
        // Not read just to compare: covers are large.
        object.dataLoaded_ |= bit(*attribute);
    } else {
        fulfil(object);
        // Setting an equal value leaves the object unchanged, so it does not enter the updated
        // list.
        if (sameValue(object.values_[std::size_t(*attribute)], *normalized))
            return true;
    }
    object.values_[std::size_t(*attribute)] = *normalized;
    // Sets the attribute's bit in changed_, so the save writes only the changed columns.
    markChanged(object, *attribute);
    return true;
}

ManagedObject *ManagedObjectContext::toOneValue(const ManagedObject &constObject, const QString &key)
{
    const auto relationship = constObject.entity().relationshipIndex(key);
    // A key naming a to-many relationship gives null here; objectsForKey serves those.
    if (!relationship || model_.link(constObject.id_.entityIndex(), *relationship).toMany)
        return nullptr;
    return toOneAt(const_cast<ManagedObject &>(constObject), *relationship);
}

ManagedObject *ManagedObjectContext::toOneAt(ManagedObject &object, int relationship)
{
    fulfil(object);
    ensureStorage(object);
    ManagedObject *target = object.toOne_[std::size_t(relationship)];
    // A link to an object that has since gone reads as no link, though the pointer stays stored.
    return target && !target->gone_ ? target : nullptr;
}

bool ManagedObjectContext::setToOneValue(ManagedObject &object, const QString &key, ManagedObject *target)
{
    const auto relationship = object.entity().relationshipIndex(key);
    if (!relationship || model_.link(object.id_.entityIndex(), *relationship).toMany)
        return false;
    return linkToOne(object, *relationship, target);
}

std::vector<ManagedObject *> ManagedObjectContext::toManyValue(const ManagedObject &constObject, const QString &key)
{
    const auto relationship = constObject.entity().relationshipIndex(key);
    if (!relationship || !model_.link(constObject.id_.entityIndex(), *relationship).toMany)
        return {};
    return membersOf(const_cast<ManagedObject &>(constObject), *relationship);
}

// To-many members are not stored. They are fetched through executeFetchRequest as destination
// objects whose inverse to-one equals this object, so unsaved links count when the destination has
// pending changes; a failed fetch gives an empty list.
std::vector<ManagedObject *> ManagedObjectContext::membersOf(ManagedObject &object, int relationship)
{
    if (object.gone_)
        return {};
    const ManagedObjectModel::Link &link = model_.link(object.id_.entityIndex(), relationship);
    const EntityDescription &destination = model_.entity(link.destination);
    FetchRequest request(destination.name(),
                         Predicate::equal(destination.relationships()[std::size_t(link.inverse)].name, &object));
    return executeFetchRequest(request).value_or(std::vector<ManagedObject *>());
}

bool ManagedObjectContext::changeToMany(ManagedObject &object, const QString &key, ManagedObject *member, bool add)
{
    const auto relationship = object.entity().relationshipIndex(key);
    if (!relationship || !member)
        return false;
    const ManagedObjectModel::Link &link = model_.link(object.id_.entityIndex(), *relationship);
    if (!link.toMany || member->id_.entityIndex() != link.destination || !isLive(object))
        return false;
    // Adding a member sets the member's inverse to-one to this object, and linkToOne keeps both
    // sides in step.
    if (add)
        return linkToOne(*member, link.inverse, &object);
    if (toOneAt(*member, link.inverse) != &object)
        return true; // not a member: nothing to remove
    return linkToOne(*member, link.inverse, nullptr);
}

// The object, and a non-null target, must both be live, and the target must belong to the
// relationship's destination entity. Relinking to the current target returns true and changes
// nothing.
bool ManagedObjectContext::linkToOne(ManagedObject &object, int relationship, ManagedObject *target)
{
    const ManagedObjectModel::Link &link = model_.link(object.id_.entityIndex(), relationship);
    if (!isLive(object) || (target && (!isLive(*target) || target->id_.entityIndex() != link.destination)))
        return false;
    ManagedObject *old = toOneAt(object, relationship);
    if (old == target)
        return true;
    if (link.inverseToMany) {
        // The to-many side is derived from this link; it only counts as changed.
        if (old)
            markUpdated(*old);
        if (target)
            markUpdated(*target);
    } else {
        // One-to-one: both sides hold the link, and each side has at most one partner.
        if (old && toOneAt(*old, link.inverse) == &object)
            setLink(*old, link.inverse, nullptr);
        if (target) {
            // If the target had another partner that points back at it, that partner loses its
            // link so the pairing stays one to one. For example, linking A to C while C is paired
            // with B clears B's link to C before C's inverse is set to A.
            ManagedObject *previous = toOneAt(*target, link.inverse);
            if (previous && previous != &object && toOneAt(*previous, relationship) == target)
                setLink(*previous, relationship, nullptr);
            setLink(*target, link.inverse, &object);
        }
    }
    // The object's own side is set last, because the inverse bookkeeping above read the old value
    // through toOneAt.
    setLink(object, relationship, target);
    return true;
}

void ManagedObjectContext::setLink(ManagedObject &object, int relationship, ManagedObject *target)
{
    // Loads the row first, because a later fulfil would otherwise overwrite the new link with the
    // stored one.
    fulfil(object);
    ensureStorage(object);
    object.toOne_[std::size_t(relationship)] = target;
    // The relationship's bit comes after the attribute bits in changed_.
    markChanged(object, attributeCount(object) + relationship);
}

// ---- pending changes ----

void ManagedObjectContext::markChanged(ManagedObject &object, int propertyBit)
{
    object.changed_ |= bit(propertyBit);
    markUpdated(object);
}

void ManagedObjectContext::markUpdated(ManagedObject &object)
{
    // Inserted and deleted objects are already in a list, and gone ones are never saved, so each
    // object enters updated_ at most once.
    if (object.inserted_ || object.updated_ || object.deleted_ || object.gone_)
        return;
    object.updated_ = true;
    updated_.push_back(&object);
    ++dirtyCount_[std::size_t(object.id_.entityIndex())];
}

void ManagedObjectContext::forget(std::vector<ManagedObject *> &list, ManagedObject *object)
{
    // Removes the object from a pending list and lowers the entity's count, but only when the
    // object was listed.
    auto found = std::find(list.begin(), list.end(), object);
    if (found != list.end()) {
        list.erase(found);
        --dirtyCount_[std::size_t(object->id_.entityIndex())];
    }
}

ManagedObject *ManagedObjectContext::insertNewObject(const QString &entityName)
{
    // An unknown entity name gives null.
    const auto entity = model_.entityIndex(entityName);
    if (!entity)
        return nullptr;
    mergePendingChanges();
    // Uses the next number from nextTemporaryRow_ as the row until finishSave swaps in the row the
    // insert got. The object is marked loaded with empty values, so it is never read from the
    // store.
    ManagedObject *object = registerObject(ObjectId(*entity, nextTemporaryRow_++));
    ensureStorage(*object);
    object->inserted_ = true;
    object->loaded_ = true;
    inserted_.push_back(object);
    ++dirtyCount_[std::size_t(*entity)];
    return object;
}

// Unlinks the object from every related object in memory, then either drops an unsaved insert
// outright or queues a delete. Rows linked to it only in the store are cleared later by
// writeDelete.
void ManagedObjectContext::deleteObject(ManagedObject *object)
{
    if (!object || !isLive(*object))
        return;
    const int entity = object->id_.entityIndex();
    // Loads the to-ones so the links to clear are known.
    fulfil(*object);
    // Clear every link to the object from the objects that stay.
    for (std::size_t r = 0; r < object->entity().relationships().size(); ++r) {
        const int relationship = int(r);
        const ManagedObjectModel::Link &link = model_.link(entity, relationship);
        if (link.toMany) {
            // Each member's to-one to this object is cleared and will be written in the save.
            for (ManagedObject *member : membersOf(*object, relationship))
                setLink(*member, link.inverse, nullptr);
        } else if (ManagedObject *target = toOneAt(*object, relationship)) {
            // With a to-many inverse the target is only flagged, since its member list follows
            // from the rows.
            if (link.inverseToMany)
                markUpdated(*target);
            else if (toOneAt(*target, link.inverse) == object)
                setLink(*target, link.inverse, nullptr);
        }
    }
    // An object never saved leaves the inserted list and becomes gone; it needs no SQL and is not
    // added to deleted_.
    if (object->inserted_) {
        forget(inserted_, object);
        object->inserted_ = false;
        object->gone_ = true;
        return;
    }
    // An updated object moves from updated_ to deleted_, so its changed columns are never written.
    if (object->updated_) {
        forget(updated_, object);
        object->updated_ = false;
    }
    object->deleted_ = true;
    deleted_.push_back(object);
    ++dirtyCount_[std::size_t(entity)];
}

bool ManagedObjectContext::hasChanges() const
{
    return !inserted_.empty() || !updated_.empty() || !deleted_.empty();
}

// Drops unsaved work. Inserted objects become gone, updated and deleted ones become faults again
// so the next read takes the stored values, and every count returns to zero.
void ManagedObjectContext::rollback()
{
    for (ManagedObject *object : inserted_) {
        object->inserted_ = false;
        object->gone_ = true;
    }
    for (ManagedObject *object : updated_) {
        object->updated_ = false;
        refault(*object);
    }
    for (ManagedObject *object : deleted_) {
        object->deleted_ = false;
        refault(*object);
    }
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    std::fill(dirtyCount_.begin(), dirtyCount_.end(), 0);
}

// ---- queries ----

bool ManagedObjectContext::checkUsable(Error *error) const
{
    // With no connection, reports the error recorded when opening it.
    if (database_)
        return true;
    if (error)
        *error = connectionError_;
    return false;
}

std::optional<int> ManagedObjectContext::entityFor(const FetchRequest &request, Error *error) const
{
    const auto entity = model_.entityIndex(request.entityName);
    // An unknown entity name fails with InvalidRequest.
    if (!entity && error)
        *error = Error(Error::Code::InvalidRequest, QStringLiteral("No entity named '%1'.").arg(request.entityName));
    return entity;
}

// Runs the request in SQL. When this entity has unsaved changes, it merges the answer with the
// changed objects in memory: rows that are updated, deleted or gone here are skipped, then each
// inserted and updated object of the entity is tested against the predicate, all candidates are
// sorted by key and then row id, and the limit is applied.
std::optional<std::vector<ManagedObject *>> ManagedObjectContext::executeFetchRequest(const FetchRequest &request,
                                                                                      Error *error)
{
    mergePendingChanges();
    if (!checkUsable(error))
        return std::nullopt;
    const auto entity = entityFor(request, error);
    if (!entity)
        return std::nullopt;
    QueryBuilder query(model_, *entity);
    if (!query.setPredicate(request.predicate, error) || !query.setSortDescriptors(request.sortDescriptors, error))
        return std::nullopt;

    // With unsaved changes of this entity the store's answer is merged with the changed objects in
    // memory, so the store is asked for the sort values and without the limit.
    const bool merge = hasPendingChanges(*entity);
    const LoadShape &shape = shapes_[std::size_t(*entity)];
    QString sql = QStringLiteral("SELECT t0.id") + shape.columns;
    const QStringList sortColumns = query.sortColumns();
    // Sort columns are read only when merging, and they follow the load columns.
    if (merge && !sortColumns.isEmpty())
        sql += QStringLiteral(", ") + sortColumns.join(QStringLiteral(", "));
    sql += QStringLiteral(" FROM ") + query.fromClause() + query.whereClause() + query.orderClause();
    // Without a merge the store applies the limit; with one, the limit must wait until the
    // in-memory objects have joined.
    const bool limitInQuery = !merge && request.fetchLimit > 0;
    if (limitInQuery)
        sql += QStringLiteral(" LIMIT ?");

    SqliteStatement select = database_->prepare(sql, error);
    if (!select.isValid())
        return std::nullopt;
    // bindParameters returns the next free parameter index, which the limit takes.
    const int next = query.bindParameters(select);
    if (limitInQuery)
        select.bindInt64(next, request.fetchLimit);

    struct Candidate {
        ManagedObject *object;
        SortKey key;
    };
    std::vector<Candidate> candidates;
    std::vector<ManagedObject *> result;
    // Sort columns start after the id and the load columns; for example, 1 + 3 attributes + 1
    // to-one puts the first at column 5.
    const int firstSortColumn = 1 + int(shape.attributes.size() + shape.toOnes.size());
    SqliteStatement::Step step;
    while ((step = select.step()) == SqliteStatement::Step::Row) {
        ManagedObject *object = registerObject(ObjectId(*entity, select.int64(0)));
        if (object->updated_ || object->deleted_ || object->gone_)
            continue; // judged in memory below, or left out
        // Faults are filled from this row, which saves a separate read; objects already loaded
        // keep what they hold.
        if (!object->loaded_)
            applyRow(*object, select, 1);
        if (!merge) {
            result.push_back(object);
            continue;
        }
        SortKey key;
        for (std::size_t i = 0; i < query.sortKeys().size(); ++i)
            key.push_back(sortValueFromColumn(select, firstSortColumn + int(i), query.sortKeys()[i].type));
        candidates.push_back({object, std::move(key)});
    }
    // A failed step discards the partial result and reports the read error.
    if (step == SqliteStatement::Step::Failed) {
        if (error)
            *error = readError(*database_);
        return std::nullopt;
    }
    if (!merge)
        return result;

    const PredicateNode *predicate = request.predicate.node();
    // Tests an in-memory object with the predicate and builds its sort key from memory, following
    // one to-one hop where the key path has one; a missing holder gives an invalid value.
    auto consider = [&](ManagedObject *object) {
        if (object->id_.entityIndex() != *entity || !matches(predicate, *object))
            return;
        SortKey key;
        for (const KeyPath &sortKey : query.sortKeys()) {
            ManagedObject *holder = sortKey.hop >= 0 ? toOneAt(*object, sortKey.hop) : object;
            key.push_back(sortValueFrom(holder ? attributeAt(*holder, sortKey.index) : QVariant(), sortKey.type));
        }
        candidates.push_back({object, std::move(key)});
    };
    // The lists are copied because a Count predicate runs a fetch, and that fetch's merge of
    // pending changes can remove objects from updated_.
    const std::vector<ManagedObject *> inserted = inserted_;
    const std::vector<ManagedObject *> updated = updated_;
    for (ManagedObject *object : inserted)
        consider(object);
    for (ManagedObject *object : updated)
        consider(object);

    const std::vector<bool> &ascending = query.ascending();
    // Ties on the sort values fall back to row id, so the order is total; inserted objects compare
    // by their temporary row.
    std::sort(candidates.begin(), candidates.end(), [&](const Candidate &a, const Candidate &b) {
        const int c = compareSortKeys(a.key.data(), b.key.data(), ascending);
        return c != 0 ? c < 0 : a.object->id_.rowId() < b.object->id_.rowId();
    });
    // The limit applies after the merge: a limit of 10 with 8 store rows and 5 new matches keeps
    // the first 10 of the 13.
    if (request.fetchLimit > 0 && candidates.size() > std::size_t(request.fetchLimit))
        candidates.resize(std::size_t(request.fetchLimit));
    result.reserve(candidates.size());
    for (const Candidate &candidate : candidates)
        result.push_back(candidate.object);
    return result;
}

// Counts the same set a fetch would return. Without pending changes it reads one count(*) row;
// otherwise it counts store ids, leaving out those updated, deleted or gone here, then adds the
// in-memory matches.
std::optional<qint64> ManagedObjectContext::countForFetchRequest(const FetchRequest &request, Error *error)
{
    mergePendingChanges();
    if (!checkUsable(error))
        return std::nullopt;
    const auto entity = entityFor(request, error);
    if (!entity)
        return std::nullopt;
    QueryBuilder query(model_, *entity);
    // The order does not matter to a count, but a request that could not be fetched is not counted.
    QueryBuilder sortCheck(model_, *entity);
    if (!query.setPredicate(request.predicate, error) || !sortCheck.setSortDescriptors(request.sortDescriptors, error))
        return std::nullopt;
    const bool merge = hasPendingChanges(*entity);
    const QString what = merge ? QStringLiteral("t0.id") : QStringLiteral("count(*)");
    SqliteStatement select =
        database_->prepare(QStringLiteral("SELECT %1 FROM ").arg(what) + query.fromClause() + query.whereClause(), error);
    if (!select.isValid())
        return std::nullopt;
    query.bindParameters(select);
    qint64 count = 0;
    SqliteStatement::Step step;
    while ((step = select.step()) == SqliteStatement::Step::Row) {
        if (!merge) {
            count = select.int64(0);
            continue;
        }
        // Ids only: a count registers no objects and reads no values.
        const auto found = objects_.find(ObjectId(*entity, select.int64(0)));
        const ManagedObject *object = found == objects_.end() ? nullptr : found->second.get();
        // Ids with no object here were never touched in this context, so the store's answer stands
        // for them.
        if (!object || !(object->updated_ || object->deleted_ || object->gone_))
            ++count;
    }
    if (step == SqliteStatement::Step::Failed) {
        if (error)
            *error = readError(*database_);
        return std::nullopt;
    }
    if (merge) {
        // Both lists are copied, since matching can run a fetch whose merge edits them.
        const std::vector<ManagedObject *> changed = [&] {
            std::vector<ManagedObject *> all = inserted_;
            all.insert(all.end(), updated_.begin(), updated_.end());
            return all;
        }();
        for (ManagedObject *object : changed) {
            if (object->id_.entityIndex() == *entity && matches(request.predicate.node(), *object))
                ++count;
        }
    }
    return count;
}

bool ManagedObjectContext::matches(const PredicateNode *node, ManagedObject &object)
{
    // A null node matches everything; And and Or stop at the first child that decides, and every
    // other kind is a leaf.
    if (!node)
        return true;
    switch (node->kind) {
    case PredicateNode::Kind::And:
        return std::all_of(node->children.begin(), node->children.end(),
                           [&](const Predicate &child) { return matches(child.node(), object); });
    case PredicateNode::Kind::Or:
        return std::any_of(node->children.begin(), node->children.end(),
                           [&](const Predicate &child) { return matches(child.node(), object); });
    case PredicateNode::Kind::Not:
        return !matches(node->children.front().node(), object);
    default:
        return matchesLeaf(*node, object);
    }
}

bool ManagedObjectContext::matchesLeaf(const PredicateNode &node, ManagedObject &object)
{
    // The query builder has accepted the predicate already, so the key path resolves.
    const auto key = KeyPath::resolve(model_, object.id_.entityIndex(), node.keyPath, nullptr);
    if (!key)
        return false;
    // A key path with a hop reads through the to-one; when nothing is linked, comparisons see an
    // invalid value or a null id.
    ManagedObject *holder = key->hop >= 0 ? toOneAt(object, key->hop) : &object;
    bool equal = false;
    switch (node.kind) {
    case PredicateNode::Kind::Compare: {
        const QVariant value = holder ? attributeAt(*holder, key->index) : QVariant();
        // Normalizes the predicate's value to the attribute's type before comparing; a value that
        // does not convert compares as invalid.
        equal = sameValue(value, normalizedValue(node.value, key->type).value_or(QVariant()));
        break;
    }
    case PredicateNode::Kind::CompareObject: {
        const ManagedObject *target = holder ? toOneAt(*holder, key->index) : nullptr;
        // Compares ids, so a missing target matches only a predicate that names no object.
        equal = (target ? target->objectId() : ObjectId()) == (node.object ? node.object->objectId() : ObjectId());
        break;
    }
    case PredicateNode::Kind::BeginsWith:
    case PredicateNode::Kind::Contains: {
        const QVariant value = holder ? attributeAt(*holder, key->index) : QVariant();
        // A missing value fails the test; foldText then folds both sides the same way for the case
        // and diacritic options.
        if (!value.isValid())
            return false;
        const bool ci = node.options & Predicate::CaseInsensitive;
        const bool di = node.options & Predicate::DiacriticInsensitive;
        const QString subject = foldText(value.toString(), ci, di);
        const QString text = foldText(node.value.toString(), ci, di);
        return node.kind == PredicateNode::Kind::BeginsWith ? subject.startsWith(text) : subject.contains(text);
    }
    case PredicateNode::Kind::Count:
        // Count compares the number of members of the to-many, which membersOf fetches.
        equal = qint64(membersOf(object, key->index).size()) == node.count;
        break;
    default:
        return false;
    }
    return node.negated ? !equal : equal;
}

// ---- saving ----

bool ManagedObjectContext::save(Error *error)
{
    // Checks for a replaced store before merging, because taking in a new store discards every
    // object and with it any changes. It then writes in one BEGIN IMMEDIATE transaction; on
    // failure it rolls back both the SQL and the in-memory changes.
    const bool hadChanges = hasChanges();
    if (takeInReplacedStore() && hadChanges) {
        if (error)
            *error = Error(Error::Code::SaveFailed, QStringLiteral("The store was replaced; the changes were dropped."));
        return false;
    }
    mergePendingChanges();
    // With nothing to write, the save succeeds without a transaction or any news.
    if (!hasChanges())
        return true;
    Error failure;
    // newRows maps each inserted object to its row id; nullified gathers the rows whose link
    // writeDelete cleared.
    std::unordered_map<ManagedObject *, qint64> newRows;
    std::vector<ObjectId> nullified;
    bool written = false;
    if (!database_) {
        failure = connectionError_;
    } else if (database_->exec(QStringLiteral("BEGIN IMMEDIATE"), &failure, Error::Code::SaveFailed)) {
        // Looked at under the write lock: changes made over a store that has been replaced since
        // would link to rows that are not there.
        if (storeWasReplaced())
            failure = Error(Error::Code::SaveFailed, QStringLiteral("The store was replaced."));
        else
            written = writeChanges(newRows, nullified, &failure)
                      && database_->exec(QStringLiteral("COMMIT"), &failure, Error::Code::SaveFailed);
        if (!written)
            database_->exec(QStringLiteral("ROLLBACK"), nullptr);
    }
    // A failed save discards this context's unsaved changes too, and the caller gets SaveFailed
    // carrying the details of the underlying error.
    if (!written) {
        rollback();
        if (error)
            *error = Error(Error::Code::SaveFailed, QStringLiteral("The changes could not be saved."),
                           failure.userInfo());
        return false;
    }
    // Only after the commit do ids change and news go out, first to this context's listeners and
    // then to the other contexts through the coordinator.
    const ChangeSet changes = finishSave(newRows, nullified);
    tellListeners(changes);
    coordinator_->broadcast(channel_.get(), changes);
    return true;
}

// Writes inserts, then deferred links, then updates, then deletes. A link from one new object to
// another not yet inserted is left out of the INSERT and written by UPDATE once the target has its
// row. For example, with A inserted before B and A linking to B, A's column waits, B gets row 42,
// and A is then updated to 42.
bool ManagedObjectContext::writeChanges(std::unordered_map<ManagedObject *, qint64> &newRows,
                                        std::vector<ObjectId> &nullified, Error *error)
{
    std::vector<std::pair<ManagedObject *, int>> deferred; // links to objects inserted later
    for (ManagedObject *object : inserted_) {
        if (!writeInsert(*object, newRows, deferred, error))
            return false;
    }
    for (const auto &[object, relationship] : deferred) {
        if (!writeUpdate(*object, bit(attributeCount(*object) + relationship), newRows, error))
            return false;
    }
    // Updated objects with an empty changed_ were only flagged for news and write nothing.
    for (ManagedObject *object : updated_) {
        if (object->changed_ && !writeUpdate(*object, object->changed_, newRows, error))
            return false;
    }
    for (ManagedObject *object : deleted_) {
        if (!writeDelete(*object, nullified, error))
            return false;
    }
    return true;
}

namespace {
// The row a link points at: a saved object's row, or the row just given to an object inserted in
// this save; nothing for an object not written yet; null for no object or one that is going.
std::optional<QVariant> linkedRow(const ManagedObject *target, const std::unordered_map<ManagedObject *, qint64> &newRows)
{
    // A deleted target writes null, so no row is left linking to a row that is going.
    if (!target || target->isDeleted())
        return QVariant();
    if (!target->objectId().isTemporary())
        return QVariant(target->objectId().rowId());
    const auto found = newRows.find(const_cast<ManagedObject *>(target));
    // The target has not been inserted yet, so the caller defers the link.
    if (found == newRows.end())
        return std::nullopt;
    return QVariant(found->second);
}
} // namespace

// Writes every attribute and every to-one that can already be resolved; when there are no columns,
// the row gets DEFAULT VALUES. Data attributes are written from memory, which holds all of a new
// object's values.
bool ManagedObjectContext::writeInsert(ManagedObject &object, std::unordered_map<ManagedObject *, qint64> &newRows,
                                       std::vector<std::pair<ManagedObject *, int>> &deferred, Error *error)
{
    const EntityDescription &entity = object.entity();
    QStringList columns;
    std::vector<QVariant> values;
    for (std::size_t a = 0; a < entity.attributes().size(); ++a) {
        columns << quoted(entity.attributes()[a].name);
        values.push_back(object.values_[a]);
    }
    for (const int relationship : shapes_[std::size_t(object.id_.entityIndex())].toOnes) {
        const auto row = linkedRow(object.toOne_[std::size_t(relationship)], newRows);
        if (!row) {
            deferred.emplace_back(&object, relationship);
            continue;
        }
        columns << quoted(entity.relationships()[std::size_t(relationship)].name);
        values.push_back(*row);
    }
    QStringList marks;
    for (std::size_t i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = columns.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(entity.name()))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoted(entity.name()), columns.join(QStringLiteral(", ")),
                                       marks.join(QStringLiteral(", ")));
    SqliteStatement insert = database_->prepare(sql, error);
    if (!insert.isValid())
        return false;
    for (std::size_t i = 0; i < values.size(); ++i)
        insert.bind(int(i) + 1, values[i]);
    if (insert.step() != SqliteStatement::Step::Done) {
        if (error)
            *error = database_->lastError(Error::Code::SaveFailed, QStringLiteral("An object could not be inserted."));
        return false;
    }
    // Records the store's row id for later links and for finishSave.
    newRows[&object] = database_->lastInsertRowId();
    return true;
}

// Writes only the columns whose bits are set, attributes first and then to-ones, and binds the row
// id last for the WHERE. To-many bits have no column and are skipped, and when no column is set no
// statement runs.
bool ManagedObjectContext::writeUpdate(ManagedObject &object, quint64 columns,
                                       const std::unordered_map<ManagedObject *, qint64> &newRows, Error *error)
{
    const EntityDescription &entity = object.entity();
    const int attributes = attributeCount(object);
    QStringList assignments;
    std::vector<QVariant> values;
    for (int a = 0; a < attributes; ++a) {
        if (columns & bit(a)) {
            assignments << quoted(entity.attributes()[std::size_t(a)].name) + QStringLiteral(" = ?");
            values.push_back(object.values_[std::size_t(a)]);
        }
    }
    for (std::size_t r = 0; r < entity.relationships().size(); ++r) {
        if ((columns & bit(attributes + int(r))) && !entity.relationships()[r].toMany) {
            assignments << quoted(entity.relationships()[r].name) + QStringLiteral(" = ?");
            // linkedRow's null case and its unresolved case both write SQL NULL.
            values.push_back(linkedRow(object.toOne_[r], newRows).value_or(QVariant()));
        }
    }
    if (assignments.isEmpty())
        return true;
    // The object itself may be new in this save, in which case its row comes from newRows.
    const auto row = linkedRow(&object, newRows);
    SqliteStatement update = database_->prepare(
        QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(quoted(entity.name()), assignments.join(QStringLiteral(", "))),
        error);
    if (!update.isValid())
        return false;
    int position = 1;
    for (const QVariant &value : values)
        update.bind(position++, value);
    update.bind(position, row.value_or(QVariant()));
    if (update.step() != SqliteStatement::Step::Done) {
        if (error)
            *error = database_->lastError(Error::Code::SaveFailed, QStringLiteral("An object could not be updated."));
        return false;
    }
    return true;
}

// For each relationship whose link column lives in the other table, records the rows that point at
// this one, sets their column to NULL, and then deletes the row. The recorded ids reach other
// contexts as updates.
bool ManagedObjectContext::writeDelete(ManagedObject &object, std::vector<ObjectId> &nullified, Error *error)
{
    const int entity = object.id_.entityIndex();
    // Rows that other contexts linked to the object meanwhile lose the link too, so no row is
    // left pointing at a row that is gone.
    for (std::size_t r = 0; r < object.entity().relationships().size(); ++r) {
        const ManagedObjectModel::Link &link = model_.link(entity, int(r));
        if (link.inverseToMany)
            continue; // the link is held on this side, and goes with the row
        const EntityDescription &holder = model_.entity(link.destination);
        const QString column = quoted(holder.relationships()[std::size_t(link.inverse)].name);
        {
            SqliteStatement find = database_->prepare(
                QStringLiteral("SELECT id FROM %1 WHERE %2 = ?").arg(quoted(holder.name()), column), error);
            if (!find.isValid())
                return false;
            find.bindInt64(1, object.id_.rowId());
            // Collects the ids before the clearing UPDATE, which would leave none to find
            // afterwards.
            while (find.step() == SqliteStatement::Step::Row)
                nullified.emplace_back(link.destination, find.int64(0));
        }
        SqliteStatement clear = database_->prepare(
            QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 = ?").arg(quoted(holder.name()), column), error);
        if (!clear.isValid())
            return false;
        clear.bindInt64(1, object.id_.rowId());
        if (clear.step() != SqliteStatement::Step::Done) {
            if (error)
                *error = database_->lastError(Error::Code::SaveFailed, QStringLiteral("A link could not be cleared."));
            return false;
        }
    }
    SqliteStatement remove =
        database_->prepare(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(quoted(object.entity().name())), error);
    if (!remove.isValid())
        return false;
    remove.bindInt64(1, object.id_.rowId());
    if (remove.step() != SqliteStatement::Step::Done) {
        if (error)
            *error = database_->lastError(Error::Code::SaveFailed, QStringLiteral("An object could not be deleted."));
        return false;
    }
    return true;
}

// Turns the saved lists into a ChangeSet and resets the pending state. New objects are rekeyed to
// their real ids and deleted ones become gone; each id is reported once, with inserted and deleted
// taking precedence over updated.
ChangeSet ManagedObjectContext::finishSave(const std::unordered_map<ManagedObject *, qint64> &newRows,
                                           const std::vector<ObjectId> &nullified)
{
    ChangeSet changes;
    std::unordered_set<ObjectId> reported;
    for (ManagedObject *object : inserted_) {
        const ObjectId id(object->id_.entityIndex(), newRows.at(object));
        if (auto clash = objects_.find(id); clash != objects_.end()) {
            // A fault asked for by id before the row existed: the new object takes its place.
            clash->second->gone_ = true;
            // Kept in retired_ rather than freed, since callers may still hold its pointer and
            // will then find it deleted.
            retired_.push_back(std::move(clash->second));
            objects_.erase(clash);
        }
        // Moves the map node, so the owning pointer stays the same and only its key changes.
        auto node = objects_.extract(object->id_);
        node.key() = id;
        objects_.insert(std::move(node));
        object->id_ = id;
        object->inserted_ = false;
        object->loaded_ = true;
        object->dataLoaded_ = ~quint64(0); // every value is in memory already
        object->changed_ = 0;
        changes.inserted.push_back(id);
        reported.insert(id);
    }
    for (ManagedObject *object : deleted_) {
        object->deleted_ = false;
        object->gone_ = true;
        changes.deleted.push_back(object->id_);
        reported.insert(object->id_);
    }
    for (ManagedObject *object : updated_) {
        object->updated_ = false;
        object->changed_ = 0;
        if (reported.insert(object->id_).second)
            changes.updated.push_back(object->id_);
    }
    // Rows whose links writeDelete cleared are reported as updated and, if unchanged here,
    // refaulted so the cleared link is read again.
    for (const ObjectId &id : nullified) {
        if (!reported.insert(id).second)
            continue;
        changes.updated.push_back(id);
        const auto found = objects_.find(id);
        if (found != objects_.end() && !found->second->hasChanges())
            refault(*found->second);
    }
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    std::fill(dirtyCount_.begin(), dirtyCount_.end(), 0);
    return changes;
}

// ---- change news ----

int ManagedObjectContext::addChangeListener(ChangeListener listener)
{
    // Tokens count up from nextListenerToken_ and are not reused, so removing one token cannot
    // affect a later listener.
    const int token = nextListenerToken_++;
    listeners_.emplace_back(token, std::move(listener));
    return token;
}

void ManagedObjectContext::removeChangeListener(int token)
{
    // Removing an unknown token does nothing.
    std::erase_if(listeners_, [token](const auto &entry) { return entry.first == token; });
}

void ManagedObjectContext::tellListeners(const ChangeSet &changes)
{
    if (changes.isEmpty())
        return;
    // A listener may add or remove listeners while it is told; removed ones are not told after.
    const auto snapshot = listeners_;
    for (const auto &[token, listener] : snapshot) {
        const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                            [token = token](const auto &entry) { return entry.first == token; });
        if (stillThere)
            listener(changes);
    }
}

bool ManagedObjectContext::storeWasReplaced() const
{
    return coordinator_->storeGeneration() != storeGeneration_;
}

// Returns true once per new generation, after retiring every object and telling listeners with a
// storeReplaced change set; returns false while the generation is unchanged.
bool ManagedObjectContext::takeInReplacedStore()
{
    const quint64 generation = coordinator_->storeGeneration();
    if (generation == storeGeneration_)
        return false;
    storeGeneration_ = generation;
    {
        // News of the old store, or of saves that the listeners read anyway as they start afresh.
        std::lock_guard lock(channel_->mutex);
        channel_->pending.clear();
    }
    // Every object names a row of the old store. They go, but stay in memory: whoever still points
    // at one finds it deleted.
    for (auto &[id, object] : objects_) {
        object->inserted_ = false;
        object->updated_ = false;
        object->deleted_ = false;
        object->gone_ = true;
        retired_.push_back(std::move(object));
    }
    objects_.clear();
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    std::fill(dirtyCount_.begin(), dirtyCount_.end(), 0);
    ChangeSet replaced;
    replaced.storeReplaced = true;
    tellListeners(replaced);
    return true;
}

void ManagedObjectContext::mergePendingChanges()
{
    // Takes in a replaced store first, then swaps the channel's pending change sets out under its
    // lock and applies them outside it.
    takeInReplacedStore();
    std::vector<ChangeSet> arrived;
    {
        std::lock_guard lock(channel_->mutex);
        arrived.swap(channel_->pending);
    }
    for (const ChangeSet &changes : arrived) {
        // An object deleted elsewhere leaves this context's update and delete lists and becomes
        // gone, dropping any local changes to it.
        for (const ObjectId &id : changes.deleted) {
            const auto found = objects_.find(id);
            if (found == objects_.end())
                continue;
            ManagedObject *object = found->second.get();
            if (object->updated_) {
                forget(updated_, object);
                object->updated_ = false;
            }
            if (object->deleted_) {
                forget(deleted_, object);
                object->deleted_ = false;
            }
            object->gone_ = true;
        }
        // For updates made elsewhere, objects unchanged here are refaulted so the next read sees
        // the new row; objects with local changes keep them.
        for (const ObjectId &id : changes.updated) {
            const auto found = objects_.find(id);
            if (found != objects_.end() && !found->second->hasChanges() && !found->second->gone_)
                refault(*found->second);
        }
        // Listeners hear each arrived set in turn, once this context's objects reflect it.
        tellListeners(changes);
    }
}

} // namespace store
