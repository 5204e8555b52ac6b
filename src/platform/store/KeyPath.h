#pragma once

#include "store/AttributeDescription.h"
#include "store/Error.h"

#include <QString>

#include <optional>

namespace store {

class ManagedObjectModel;

// A key path of a fetch, resolved against the model: at most one to-one hop, then the key.
struct KeyPath {
    enum class Kind { Attribute, ToOne, ToMany };

    int hop = -1;    // the to-one of the fetched entity that is followed, or -1
    int entity = -1; // the entity that holds the key
    Kind kind = Kind::Attribute;
    int index = -1;  // attribute or relationship index in that entity
    AttributeType type = AttributeType::Text;

    static std::optional<KeyPath> resolve(const ManagedObjectModel &model, int entity, const QString &path,
                                          Error *error);
};

} // namespace store
