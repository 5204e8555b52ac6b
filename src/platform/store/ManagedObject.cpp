/*
 * Forwards every value read and write to the owning context, which does the loading, normalizing
 * and linking. An object with no context reads as empty and refuses every change by returning
 * false.
 */
#include "store/ManagedObject.h"

#include "store/EntityDescription.h"
#include "store/ManagedObjectContext.h"

namespace store {

ManagedObject::ManagedObject() = default;
ManagedObject::~ManagedObject() = default;

QVariant ManagedObject::valueForKey(const QString &key) const
{
    return context_ ? context_->attributeValue(*this, key) : QVariant();
}

bool ManagedObject::setValueForKey(const QVariant &value, const QString &key)
{
    return context_ && context_->setAttributeValue(*this, key, value);
}

ManagedObject *ManagedObject::objectForKey(const QString &key) const
{
    return context_ ? context_->toOneValue(*this, key) : nullptr;
}

bool ManagedObject::setObjectForKey(ManagedObject *object, const QString &key)
{
    return context_ && context_->setToOneValue(*this, key, object);
}

std::vector<ManagedObject *> ManagedObject::objectsForKey(const QString &key) const
{
    return context_ ? context_->toManyValue(*this, key) : std::vector<ManagedObject *>();
}

bool ManagedObject::addObjectForKey(ManagedObject *object, const QString &key)
{
    // Adding or removing a member works by the context setting or clearing the member's inverse
    // to-one, so the to-many side follows from it.
    return context_ && context_->changeToMany(*this, key, object, true);
}

bool ManagedObject::removeObjectForKey(ManagedObject *object, const QString &key)
{
    return context_ && context_->changeToMany(*this, key, object, false);
}

} // namespace store
