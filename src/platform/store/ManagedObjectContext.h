#pragma once

#include "store/ChangeSet.h"
#include "store/Error.h"
#include "store/FetchRequest.h"
#include "store/ObjectId.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace store {

class ManagedObject;
class ManagedObjectModel;
class PersistentStoreCoordinator;
class SqliteDatabase;
struct ContextChannel;
struct PredicateNode;

// A scratch pad over the store with a connection of its own: inserts, fetches, counts, deletes and
// saves objects, one object per row. Used from one thread at a time. Fetches and counts see the
// context's own unsaved inserts and changes and leave out its unsaved deletes.
//
// After each save the context tells its listeners which objects were inserted, deleted and
// updated, and passes the same news to the other contexts of the coordinator: a main-queue context
// takes it in on the main thread at once (refreshing its objects, then telling its listeners); a
// private-queue context takes it in before its next operation.
class ManagedObjectContext {
public:
    enum class ConcurrencyType { MainQueue, PrivateQueue };
    using ChangeListener = std::function<void(const ChangeSet &)>;

    explicit ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator,
                                  ConcurrencyType type = ConcurrencyType::MainQueue);
    ~ManagedObjectContext();
    ManagedObjectContext(const ManagedObjectContext &) = delete;
    ManagedObjectContext &operator=(const ManagedObjectContext &) = delete;

    ConcurrencyType concurrencyType() const { return type_; }
    PersistentStoreCoordinator *persistentStoreCoordinator() const { return coordinator_.get(); }
    // The same, shared: for making further contexts over the store after this one has gone.
    const std::shared_ptr<PersistentStoreCoordinator> &sharedPersistentStoreCoordinator() const { return coordinator_; }
    const ManagedObjectModel &managedObjectModel() const;
    // Null unless the context could not open its connection; every operation then fails with it.
    const Error &connectionError() const { return connectionError_; }

    // A new object of the named entity, saved with the next save; nullptr for an unknown entity.
    ManagedObject *insertNewObject(const QString &entityName);
    template <typename T>
    T *insertNewObject(const QString &entityName)
    {
        return dynamic_cast<T *>(insertNewObject(entityName));
    }

    // Nothing when the request is invalid or the store cannot be read (*error tells why).
    std::optional<std::vector<ManagedObject *>> executeFetchRequest(const FetchRequest &request, Error *error = nullptr);
    std::optional<qint64> countForFetchRequest(const FetchRequest &request, Error *error = nullptr);

    // Marks the object deleted; links to it from the objects that stay are cleared.
    void deleteObject(ManagedObject *object);
    bool hasChanges() const;
    // Writes every pending change in one transaction. On failure nothing is written, the pending
    // changes are discarded (as by rollback) and *error tells why; changes made over a store that
    // has been replaced since always fail.
    bool save(Error *error = nullptr);
    // Discards every pending change: inserted objects are dropped, changed ones read anew.
    void rollback();

    // The context's object for an id (a fault until used); nullptr for an id of no entity.
    ManagedObject *objectWithId(const ObjectId &id);
    // The object, read from the store; nullptr when its row does not exist.
    ManagedObject *existingObjectWithId(const ObjectId &id);
    // Turns an object without pending changes back into a fault: its values, pictures and other
    // data included, are let go and read again on next use. An object with changes is left alone.
    void refreshObject(ManagedObject *object);
    std::vector<ManagedObject *> insertedObjects() const { return inserted_; }
    std::vector<ManagedObject *> updatedObjects() const { return updated_; }
    std::vector<ManagedObject *> deletedObjects() const { return deleted_; }
    std::size_t registeredObjectCount() const { return objects_.size(); }

    // Expires when the context goes: lets whoever keeps a pointer to it and may outlive it (a player
    // following its queue's records) tell whether it may still use it. Read on the context's thread.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

    int addChangeListener(ChangeListener listener);
    void removeChangeListener(int token);
    // Takes in the saves of other contexts that have reached this one (done by itself; see above),
    // and a replacement of the store (see PersistentStoreCoordinator::replaceDamagedStore).
    void mergePendingChanges();

private:
    friend class ManagedObject;
    friend class FetchedResultsController;

    struct LoadShape {
        QString columns; // ", t0.\"a\", t0.\"b\"": the keys a fetch reads (no data attributes)
        std::vector<int> attributes;
        std::vector<int> toOnes;
    };

    // Objects.
    ManagedObject *registerObject(const ObjectId &id);
    void ensureStorage(ManagedObject &object) const;
    void applyRow(ManagedObject &object, const class SqliteStatement &row, int firstColumn);
    void fulfil(ManagedObject &object);
    void loadData(ManagedObject &object, int attribute);
    void refault(ManagedObject &object);
    bool isLive(const ManagedObject &object) const;

    // Values, for ManagedObject.
    QVariant attributeValue(const ManagedObject &object, const QString &key);
    bool setAttributeValue(ManagedObject &object, const QString &key, const QVariant &value);
    ManagedObject *toOneValue(const ManagedObject &object, const QString &key);
    bool setToOneValue(ManagedObject &object, const QString &key, ManagedObject *target);
    std::vector<ManagedObject *> toManyValue(const ManagedObject &object, const QString &key);
    bool changeToMany(ManagedObject &object, const QString &key, ManagedObject *member, bool add);
    ManagedObject *toOneAt(ManagedObject &object, int relationship);
    QVariant attributeAt(ManagedObject &object, int attribute);
    std::vector<ManagedObject *> membersOf(ManagedObject &object, int relationship);
    bool linkToOne(ManagedObject &object, int relationship, ManagedObject *target);
    void setLink(ManagedObject &object, int relationship, ManagedObject *target);

    // Pending changes.
    void markChanged(ManagedObject &object, int bit);
    void markUpdated(ManagedObject &object);
    void forget(std::vector<ManagedObject *> &list, ManagedObject *object);
    bool hasPendingChanges(int entity) const { return dirtyCount_[std::size_t(entity)] > 0; }

    // Queries.
    bool matches(const PredicateNode *node, ManagedObject &object);
    bool matchesLeaf(const PredicateNode &node, ManagedObject &object);
    bool checkUsable(Error *error) const;
    bool storeWasReplaced() const;
    // Lets go of every object and pending change once the store was replaced, and says so.
    bool takeInReplacedStore();
    std::optional<int> entityFor(const FetchRequest &request, Error *error) const;

    // Saving.
    bool writeChanges(std::unordered_map<ManagedObject *, qint64> &newRows, std::vector<ObjectId> &nullified,
                      Error *error);
    bool writeInsert(ManagedObject &object, std::unordered_map<ManagedObject *, qint64> &newRows,
                     std::vector<std::pair<ManagedObject *, int>> &deferred, Error *error);
    bool writeUpdate(ManagedObject &object, quint64 columns, const std::unordered_map<ManagedObject *, qint64> &newRows,
                     Error *error);
    bool writeDelete(ManagedObject &object, std::vector<ObjectId> &nullified, Error *error);
    ChangeSet finishSave(const std::unordered_map<ManagedObject *, qint64> &newRows,
                         const std::vector<ObjectId> &nullified);
    void tellListeners(const ChangeSet &changes);

    std::shared_ptr<PersistentStoreCoordinator> coordinator_;
    const ManagedObjectModel &model_;
    ConcurrencyType type_;
    std::unique_ptr<SqliteDatabase> database_;
    Error connectionError_;
    std::shared_ptr<ContextChannel> channel_;
    std::vector<LoadShape> shapes_;

    std::unordered_map<ObjectId, std::unique_ptr<ManagedObject>> objects_;
    std::vector<std::unique_ptr<ManagedObject>> retired_; // replaced in objects_, still pointed at
    std::vector<ManagedObject *> inserted_;
    std::vector<ManagedObject *> updated_;
    std::vector<ManagedObject *> deleted_;
    std::vector<int> dirtyCount_; // per entity: objects in the three lists
    qint64 nextTemporaryRow_ = ObjectId::kTemporaryBase;
    quint64 storeGeneration_ = 0; // the store replacements taken in

    std::vector<std::pair<int, ChangeListener>> listeners_;
    int nextListenerToken_ = 1;
    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
};

} // namespace store
