#pragma once

#include "store/EntityDescription.h"
#include "store/Error.h"

#include <QString>

#include <optional>
#include <vector>

namespace store {

// A model: the entities of a store. Built once by the caller and then left alone; the coordinator
// creates the tables and indexes it describes.
class ManagedObjectModel {
public:
    struct Link {
        int destination = -1; // entity index
        int inverse = -1;     // relationship index on the destination
        bool toMany = false;
        bool inverseToMany = false;
    };

    ManagedObjectModel(QString name, std::vector<EntityDescription> entities);

    const QString &name() const { return name_; }
    const std::vector<EntityDescription> &entities() const { return entities_; }
    const EntityDescription &entity(int index) const { return entities_[std::size_t(index)]; }
    std::optional<int> entityIndex(const QString &name) const;
    // Where relationship `relationship` of entity `entity` leads.
    const Link &link(int entity, int relationship) const;

    // Null when the model is sound: every relationship has its inverse, names are plain identifiers,
    // indexes name known keys.
    Error validate() const;
    // Changes whenever the stored shape (entities, attributes, relationships) changes.
    QString versionHash() const;

private:
    Error check() const;

    QString name_;
    std::vector<EntityDescription> entities_;
    std::vector<std::vector<Link>> links_;
    Error error_;
};

} // namespace store
