/*
 * Builds an entity description step by step: each add and set method appends to the description
 * and returns it, so the calls chain. The lookups scan the attribute or relationship list by name,
 * and makeObject creates the object that stands for one instance of the entity.
 */
#include "store/EntityDescription.h"

#include "store/ManagedObject.h"

namespace store {

EntityDescription::EntityDescription(QString name) : name_(std::move(name)) {}

EntityDescription &EntityDescription::addAttribute(const QString &name, AttributeType type)
{
    // Names are not checked for duplicates, and attributeIndex then finds the first one added.
    attributes_.push_back({name, type});
    return *this;
}

EntityDescription &EntityDescription::addToOne(const QString &name, const QString &destination,
                                               const QString &inverse)
{
    relationships_.push_back({name, destination, inverse, false});
    return *this;
}

EntityDescription &EntityDescription::addToMany(const QString &name, const QString &destination,
                                                const QString &inverse)
{
    // Differs from addToOne only in its last value: true here, false there.
    relationships_.push_back({name, destination, inverse, true});
    return *this;
}

EntityDescription &EntityDescription::addIndex(const QStringList &keys)
{
    indexes_.push_back(keys);
    return *this;
}

EntityDescription &EntityDescription::setFactory(Factory factory)
{
    factory_ = std::move(factory);
    return *this;
}

std::optional<int> EntityDescription::attributeIndex(const QString &name) const
{
    for (std::size_t i = 0; i < attributes_.size(); ++i) {
        // The index is the position in the order of declaration: the third attribute added answers
        // 2.
        if (attributes_[i].name == name)
            return int(i);
    }
    return std::nullopt;
}

std::optional<int> EntityDescription::relationshipIndex(const QString &name) const
{
    for (std::size_t i = 0; i < relationships_.size(); ++i) {
        if (relationships_[i].name == name)
            return int(i);
    }
    return std::nullopt;
}

std::unique_ptr<ManagedObject> EntityDescription::makeObject() const
{
    if (factory_) {
        // A factory that answers null falls back to a plain ManagedObject, so the result is never
        // null.
        if (auto object = factory_())
            return object;
    }
    return std::make_unique<ManagedObject>();
}

} // namespace store
