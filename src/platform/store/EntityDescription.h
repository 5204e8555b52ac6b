#pragma once

#include "store/AttributeDescription.h"
#include "store/RelationshipDescription.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace store {

class ManagedObject;

// One entity of a model: its attributes, its relationships, the keys to index and the class that
// stands for its objects.
class EntityDescription {
public:
    using Factory = std::function<std::unique_ptr<ManagedObject>()>;

    explicit EntityDescription(QString name);

    EntityDescription &addAttribute(const QString &name, AttributeType type);
    EntityDescription &addToOne(const QString &name, const QString &destination, const QString &inverse);
    EntityDescription &addToMany(const QString &name, const QString &destination, const QString &inverse);
    // An index over one or more keys (attributes or to-one relationships), in that order.
    EntityDescription &addIndex(const QStringList &keys);
    // The objects of this entity are made by the factory (a subclass of ManagedObject); plain
    // ManagedObjects otherwise.
    EntityDescription &setFactory(Factory factory);

    const QString &name() const { return name_; }
    const std::vector<AttributeDescription> &attributes() const { return attributes_; }
    const std::vector<RelationshipDescription> &relationships() const { return relationships_; }
    const std::vector<QStringList> &indexes() const { return indexes_; }

    std::optional<int> attributeIndex(const QString &name) const;
    std::optional<int> relationshipIndex(const QString &name) const;
    std::unique_ptr<ManagedObject> makeObject() const;

private:
    QString name_;
    std::vector<AttributeDescription> attributes_;
    std::vector<RelationshipDescription> relationships_;
    std::vector<QStringList> indexes_;
    Factory factory_;
};

} // namespace store
