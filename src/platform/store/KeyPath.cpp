/*
 * Resolves a dotted key path against the model into a KeyPath. The path is an optional single
 * to-one hop from the fetched entity, then an attribute or relationship of the entity reached.
 * Each failure leaves an InvalidRequest error that names the path in its message and under the
 * "keyPath" detail.
 */
#include "store/KeyPath.h"

#include "store/ManagedObjectModel.h"

#include <QStringList>

namespace store {

namespace {
Error badKey(const ManagedObjectModel &model, int entity, const QString &path, const QString &why)
{
    return Error(Error::Code::InvalidRequest, QStringLiteral("Key path '%1' of %2 %3.").arg(path, model.entity(entity).name(), why),
                 {{QStringLiteral("keyPath"), path}});
}
} // namespace

std::optional<KeyPath> KeyPath::resolve(const ManagedObjectModel &model, int entity, const QString &path, Error *error)
{
    const QStringList parts = path.split(QLatin1Char('.'));
    // An empty segment, from a leading, trailing or doubled dot or an empty path, gets the same
    // message as three or more parts. For example, "a.b.c" and "a..b" both fail here.
    if (parts.size() > 2 || parts.contains(QString())) {
        if (error)
            *error = badKey(model, entity, path, QStringLiteral("goes more than one step"));
        return std::nullopt;
    }
    KeyPath result;
    result.entity = entity;
    if (parts.size() == 2) {
        const auto hop = model.entity(entity).relationshipIndex(parts[0]);
        // The first part must name a relationship, not an attribute, and a to-one; the key is then
        // looked up in its destination.
        if (!hop || model.link(entity, *hop).toMany) {
            if (error)
                *error = badKey(model, entity, path, QStringLiteral("does not start with a to-one"));
            return std::nullopt;
        }
        result.hop = *hop;
        result.entity = model.link(entity, *hop).destination;
    }
    const EntityDescription &holder = model.entity(result.entity);
    const QString &key = parts.back();
    // Attributes are checked before relationships, so a name used for both resolves as the
    // attribute. Only attributes set type; a relationship keeps the default Text.
    if (const auto attribute = holder.attributeIndex(key)) {
        result.kind = Kind::Attribute;
        result.index = *attribute;
        result.type = holder.attributes()[std::size_t(*attribute)].type;
        return result;
    }
    if (const auto relationship = holder.relationshipIndex(key)) {
        result.kind = model.link(result.entity, *relationship).toMany ? Kind::ToMany : Kind::ToOne;
        result.index = *relationship;
        return result;
    }
    if (error)
        *error = badKey(model, entity, path, QStringLiteral("names no key"));
    return std::nullopt;
}

} // namespace store
