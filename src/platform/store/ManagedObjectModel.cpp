/*
 * Builds the model from entity descriptions and resolves each relationship, by name, into a Link
 * that holds its destination entity and its inverse as indices. Right after that, check()
 * validates the whole model once and keeps the outcome, so validate() only returns it.
 * entityIndex() and link() serve lookups by name and by index. versionHash() condenses the entity
 * shape into a hex digest.
 */
#include "store/ManagedObjectModel.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>

namespace store {

namespace {
// Every name becomes a quoted SQL identifier; plain identifiers keep that quoting trivially safe.
bool isPlainIdentifier(const QString &name)
{
    // Anchored at both ends, so the whole name must match; names beginning with "sqlite_" in any
    // case are refused as well.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch() && !name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive);
}

// Caps attributes and relationships together, per entity.
constexpr int kMaxProperties = 64;

Error invalid(const QString &message)
{
    return Error(Error::Code::InvalidModel, message);
}

QString typeName(AttributeType type)
{
    switch (type) {
    case AttributeType::Text: return QStringLiteral("text");
    case AttributeType::Integer: return QStringLiteral("integer");
    case AttributeType::Data: return QStringLiteral("data");
    }
    // Reached only for a value outside the three enumerators, which then adds an empty type to the
    // hash input.
    return QString();
}
} // namespace

ManagedObjectModel::ManagedObjectModel(QString name, std::vector<EntityDescription> entities)
    : name_(std::move(name)), entities_(std::move(entities))
{
    // links_[e] runs parallel to entities_[e].relationships(). An unresolved destination or
    // inverse leaves Link's defaults, which check() treats as unresolved when they are negative.
    links_.resize(entities_.size());
    for (std::size_t e = 0; e < entities_.size(); ++e) {
        for (const RelationshipDescription &relationship : entities_[e].relationships()) {
            Link link;
            link.toMany = relationship.toMany;
            if (auto destination = entityIndex(relationship.destination)) {
                link.destination = *destination;
                const EntityDescription &target = entities_[std::size_t(*destination)];
                // The inverse is looked up only once the destination resolves, and only among the
                // destination's relationships.
                if (auto inverse = target.relationshipIndex(relationship.inverse)) {
                    link.inverse = *inverse;
                    link.inverseToMany = target.relationships()[std::size_t(*inverse)].toMany;
                }
            }
            links_[e].push_back(link);
        }
    }
    // Runs after links_ is complete, because check() reads the links of both sides of each pair.
    error_ = check();
}

std::optional<int> ManagedObjectModel::entityIndex(const QString &name) const
{
    // Exact, case-sensitive match, and the first hit wins; check() separately refuses names that
    // differ only in case.
    for (std::size_t i = 0; i < entities_.size(); ++i) {
        if (entities_[i].name() == name)
            return int(i);
    }
    return std::nullopt;
}

const ManagedObjectModel::Link &ManagedObjectModel::link(int entity, int relationship) const
{
    return links_[std::size_t(entity)][std::size_t(relationship)];
}

Error ManagedObjectModel::validate() const
{
    return error_;
}

Error ManagedObjectModel::check() const
{
    if (entities_.empty())
        return invalid(QStringLiteral("the model has no entities"));
    QSet<QString> entityNames;
    for (std::size_t e = 0; e < entities_.size(); ++e) {
        const EntityDescription &entity = entities_[e];
        // "store_metadata" is reserved in any case.
        if (!isPlainIdentifier(entity.name()) || entity.name().compare(QStringLiteral("store_metadata"), Qt::CaseInsensitive) == 0)
            return invalid(QStringLiteral("bad entity name '%1'").arg(entity.name()));
        // Lowercased, so "Song" and "song" count as the same entity.
        if (entityNames.contains(entity.name().toLower()))
            return invalid(QStringLiteral("entity '%1' is declared twice").arg(entity.name()));
        entityNames.insert(entity.name().toLower());

        // Attributes and relationships share one key space with "id", compared case-insensitively;
        // an attribute named "ID" is refused.
        QSet<QString> keys{QStringLiteral("id")};
        auto claim = [&](const QString &key) {
            if (!isPlainIdentifier(key) || keys.contains(key.toLower()))
                return false;
            keys.insert(key.toLower());
            return true;
        };
        for (const AttributeDescription &attribute : entity.attributes()) {
            if (!claim(attribute.name))
                return invalid(QStringLiteral("bad or repeated key '%1' in %2").arg(attribute.name, entity.name()));
        }
        for (std::size_t r = 0; r < entity.relationships().size(); ++r) {
            const RelationshipDescription &relationship = entity.relationships()[r];
            if (!claim(relationship.name))
                return invalid(QStringLiteral("bad or repeated key '%1' in %2").arg(relationship.name, entity.name()));
            const Link &l = links_[e][r];
            if (l.destination < 0 || l.inverse < 0)
                return invalid(QStringLiteral("%1.%2 has no inverse %3.%4")
                                   .arg(entity.name(), relationship.name, relationship.destination, relationship.inverse));
            // For Album.tracks → Track.album, Track.album must point back to Album and to the
            // index of tracks, or the pair is refused.
            const Link &back = links_[std::size_t(l.destination)][std::size_t(l.inverse)];
            if (back.destination != int(e) || back.inverse != int(r))
                return invalid(QStringLiteral("%1.%2 and its inverse do not name each other").arg(entity.name(), relationship.name));
            // Only one-to-one and one-to-many pairs pass this check.
            if (l.toMany && back.toMany)
                return invalid(QStringLiteral("%1.%2: many-to-many pairs are not kept").arg(entity.name(), relationship.name));
        }
        // Tested after the per-key checks, so a bad name is reported before an oversize entity.
        if (entity.attributes().size() + entity.relationships().size() > std::size_t(kMaxProperties))
            return invalid(QStringLiteral("%1 has more than %2 keys").arg(entity.name()).arg(kMaxProperties));
        for (const QStringList &index : entity.indexes()) {
            if (index.isEmpty())
                return invalid(QStringLiteral("an index of %1 names no keys").arg(entity.name()));
            for (const QString &key : index) {
                const auto relationship = entity.relationshipIndex(key);
                // An index key must be an attribute or a to-one relationship; a to-many name
                // fails.
                const bool toOne = relationship && !entity.relationships()[std::size_t(*relationship)].toMany;
                if (!entity.attributeIndex(key) && !toOne)
                    return invalid(QStringLiteral("index key %1.%2 is not an attribute or a to-one").arg(entity.name(), key));
            }
        }
    }
    // A default Error marks the model as valid.
    return Error();
}

QString ManagedObjectModel::versionHash() const
{
    // For example "Album(title:text,tracks->>Track.album,)": entities, keys and their order all
    // change the hash, while indexes do not.
    QString shape;
    for (const EntityDescription &entity : entities_) {
        shape += entity.name() + QLatin1Char('(');
        for (const AttributeDescription &attribute : entity.attributes())
            shape += attribute.name + QLatin1Char(':') + typeName(attribute.type) + QLatin1Char(',');
        for (const RelationshipDescription &relationship : entity.relationships()) {
            shape += relationship.name + (relationship.toMany ? QStringLiteral("->>") : QStringLiteral("->"))
                     + relationship.destination + QLatin1Char('.') + relationship.inverse + QLatin1Char(',');
        }
        shape += QLatin1Char(')');
    }
    // SHA-256 of the UTF-8 shape, as 64 lowercase hex characters.
    return QString::fromLatin1(QCryptographicHash::hash(shape.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace store
