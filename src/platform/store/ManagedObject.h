#pragma once

#include "store/ObjectId.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

namespace store {

class EntityDescription;
class ManagedObjectContext;

// One object of the store, owned by its context (one object per row and context). Its values are
// read from the store on first use; data values only when they are read themselves. Setting a
// to-one, or adding to or removing from a to-many, keeps the inverse side in step.
// Entity classes derive from it and give the keys typed names.
class ManagedObject {
public:
    ManagedObject();
    virtual ~ManagedObject();
    ManagedObject(const ManagedObject &) = delete;
    ManagedObject &operator=(const ManagedObject &) = delete;

    ObjectId objectId() const { return id_; }
    const EntityDescription &entity() const { return *entity_; }
    ManagedObjectContext *managedObjectContext() const { return context_; }

    bool isInserted() const { return inserted_; }
    bool isUpdated() const { return updated_; }
    // Deleted in its context and not saved yet, or gone from the store.
    bool isDeleted() const { return deleted_ || gone_; }
    bool isFault() const { return !loaded_ && !inserted_; }
    bool hasChanges() const { return inserted_ || updated_ || deleted_; }

    // Attributes: text as QString, integers as qint64, data as QByteArray; invalid when missing.
    QVariant valueForKey(const QString &key) const;
    bool setValueForKey(const QVariant &value, const QString &key);
    // To-one relationships.
    ManagedObject *objectForKey(const QString &key) const;
    bool setObjectForKey(ManagedObject *object, const QString &key);
    // To-many relationships: the members in the order they were first saved.
    std::vector<ManagedObject *> objectsForKey(const QString &key) const;
    bool addObjectForKey(ManagedObject *object, const QString &key);
    bool removeObjectForKey(ManagedObject *object, const QString &key);

protected:
    QString textForKey(const QString &key) const { return valueForKey(key).toString(); }
    qint64 integerForKey(const QString &key) const { return valueForKey(key).toLongLong(); }
    QByteArray dataForKey(const QString &key) const { return valueForKey(key).toByteArray(); }
    template <typename T>
    T *relatedForKey(const QString &key) const
    {
        return dynamic_cast<T *>(objectForKey(key));
    }
    template <typename T>
    std::vector<T *> membersForKey(const QString &key) const
    {
        std::vector<T *> members;
        for (ManagedObject *object : objectsForKey(key)) {
            if (T *member = dynamic_cast<T *>(object))
                members.push_back(member);
        }
        return members;
    }

private:
    friend class ManagedObjectContext;

    ManagedObjectContext *context_ = nullptr;
    const EntityDescription *entity_ = nullptr;
    ObjectId id_;
    bool loaded_ = false;   // attributes other than data, and the to-ones
    bool inserted_ = false;
    bool updated_ = false;
    bool deleted_ = false;  // deleted in the context, not saved yet
    bool gone_ = false;     // deleted and saved, deleted elsewhere, or its insert rolled back
    quint64 dataLoaded_ = 0; // one bit per data attribute read
    quint64 changed_ = 0;    // one bit per key (attributes, then relationships) to write
    std::vector<QVariant> values_;
    std::vector<ManagedObject *> toOne_;
};

} // namespace store
