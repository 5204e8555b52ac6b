/*
 * Compiles a typed predicate and sort descriptors into SQL fragments over one entity, aliased t0.
 * setPredicate walks the predicate tree through compile, which handles AND, OR and NOT and hands
 * each leaf to compileLeaf. A leaf resolves its key path, checks the key's kind and type, and
 * pushes its values onto parameters_ in the same order as its "?" marks. expression records in
 * joins_ every to-one hop it reads, so fromClause must come after setPredicate and
 * setSortDescriptors to include every LEFT JOIN. bindParameters then binds parameters_ in that
 * order.
 */
#include "store/QueryBuilder.h"

#include "store/ManagedObject.h"
#include "store/ManagedObjectModel.h"
#include "store/PredicateNode.h"
#include "store/SqlNames.h"
#include "store/SqliteStatement.h"
#include "store/TextFolding.h"
#include "store/ValueTypes.h"

namespace store {

namespace {
// Alias of the join for relationship `relationship` of the fetched entity, e.g. 2 gives "h2";
// fromClause names the join the same way.
QString hopAlias(int relationship)
{
    return QStringLiteral("h%1").arg(relationship);
}

Error invalid(const QString &message)
{
    return Error(Error::Code::InvalidRequest, message);
}

} // namespace

QueryBuilder::QueryBuilder(const ManagedObjectModel &model, int entity) : model_(model), entity_(entity) {}

// Builds the column reference for a resolved key. A key on the entity itself reads t0; a key one
// hop on reads the hop's alias, e.g. "album.name" through relationship 2 gives h2."name". The
// column name comes from key.entity, which is the entity that holds the column.
QString QueryBuilder::expression(const KeyPath &key)
{
    QString alias = QStringLiteral("t0");
    if (key.hop >= 0) {
        // joins_ is a set, so a hop used by several tests or sort keys is joined once.
        joins_.insert(key.hop);
        alias = hopAlias(key.hop);
    }
    const EntityDescription &holder = model_.entity(key.entity);
    const QString &column = key.kind == KeyPath::Kind::Attribute ? holder.attributes()[std::size_t(key.index)].name
                                                                  : holder.relationships()[std::size_t(key.index)].name;
    return alias + QLatin1Char('.') + quoted(column);
}

// Clears the previous text and parameters so repeated calls do not pile up; an empty predicate
// leaves no WHERE.
bool QueryBuilder::setPredicate(const Predicate &predicate, Error *error)
{
    where_.clear();
    parameters_.clear();
    if (predicate.isEmpty())
        return true;
    return compile(*predicate.node(), false, &where_, error);
}

// underNot passes down through AND and OR, so every leaf anywhere below a NOT compiles its tests
// so that they never answer NULL.
bool QueryBuilder::compile(const PredicateNode &node, bool underNot, QString *sql, Error *error)
{
    switch (node.kind) {
    case PredicateNode::Kind::And:
    case PredicateNode::Kind::Or: {
        QStringList parts;
        for (const Predicate &child : node.children) {
            QString part;
            if (!compile(*child.node(), underNot, &part, error))
                return false;
            // Each child is parenthesised so nested AND and OR keep their grouping, e.g. "(a = ?)
            // AND ((b IS NULL) OR (c = ?))".
            parts << QLatin1Char('(') + part + QLatin1Char(')');
        }
        *sql = parts.join(node.kind == PredicateNode::Kind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
        return true;
    }
    case PredicateNode::Kind::Not: {
        QString inner;
        if (!compile(*node.children.front().node(), true, &inner, error))
            return false;
        *sql = QStringLiteral("NOT (") + inner + QLatin1Char(')');
        return true;
    }
    default:
        return compileLeaf(node, underNot, sql, error);
    }
}

bool QueryBuilder::compileLeaf(const PredicateNode &node, bool underNot, QString *sql, Error *error)
{
    const auto key = KeyPath::resolve(model_, entity_, node.keyPath, error);
    if (!key)
        return false;
    const QString op = node.negated ? QStringLiteral("IS NOT") : QStringLiteral("=");
    // Under NOT every test must answer true or false, never NULL, to agree with the in-memory test
    // of unsaved objects; elsewhere plain "=" lets the planner use indexes and inner joins.
    const QString equals = node.negated ? QStringLiteral("IS NOT") : (underNot ? QStringLiteral("IS") : op);

    switch (node.kind) {
    case PredicateNode::Kind::Compare: {
        if (key->kind != KeyPath::Kind::Attribute) {
            if (error)
                *error = invalid(QStringLiteral("'%1' is not an attribute").arg(node.keyPath));
            return false;
        }
        const auto value = normalizedValue(node.value, key->type);
        if (!value) {
            if (error)
                *error = invalid(QStringLiteral("the value for '%1' has the wrong type").arg(node.keyPath));
            return false;
        }
        // An invalid value after normalization is a null test. It binds nothing, so the "?" marks
        // and parameters_ stay in step.
        if (!value->isValid()) {
            *sql = expression(*key) + (node.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
            return true;
        }
        *sql = expression(*key) + QLatin1Char(' ') + equals + QStringLiteral(" ?");
        parameters_.push_back(*value);
        return true;
    }
    case PredicateNode::Kind::CompareObject: {
        if (key->kind != KeyPath::Kind::ToOne) {
            if (error)
                *error = invalid(QStringLiteral("'%1' is not a to-one").arg(node.keyPath));
            return false;
        }
        const int destination = model_.link(key->entity, key->index).destination;
        if (!node.object) {
            *sql = expression(*key) + (node.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
            return true;
        }
        // The compared object must belong to the to-one's destination entity, since only its row
        // id is bound.
        if (node.object->objectId().entityIndex() != destination) {
            if (error)
                *error = invalid(QStringLiteral("'%1' compared with an object of another entity").arg(node.keyPath));
            return false;
        }
        *sql = expression(*key) + QLatin1Char(' ') + equals + QStringLiteral(" ?");
        parameters_.push_back(node.object);
        return true;
    }
    case PredicateNode::Kind::BeginsWith:
    case PredicateNode::Kind::Contains: {
        if (key->kind != KeyPath::Kind::Attribute || key->type != AttributeType::Text) {
            if (error)
                *error = invalid(QStringLiteral("'%1' is not a text attribute").arg(node.keyPath));
            return false;
        }
        // Both sides are folded the same way: the column by store_fold in SQL and the needle by
        // foldText here, so the two forms compare alike.
        const bool ci = node.options & Predicate::CaseInsensitive;
        const bool di = node.options & Predicate::DiacriticInsensitive;
        QString subject = expression(*key);
        if (ci || di)
            subject = QStringLiteral("store_fold(%1, %2, %3)").arg(subject).arg(int(ci)).arg(int(di));
        // instr gives a 1-based position, or 0 when the needle is absent. Begins-with needs
        // position 1 and contains needs any position, e.g. "Blue" with "lu" gives 2. coalesce
        // turns a missing value's NULL into 0, so the test is false rather than NULL, even under
        // NOT.
        const QString found = QStringLiteral("coalesce(instr(%1, ?), 0)").arg(subject);
        *sql = found + (node.kind == PredicateNode::Kind::BeginsWith ? QStringLiteral(" = 1") : QStringLiteral(" > 0"));
        parameters_.push_back(QVariant(foldText(node.value.toString(), ci, di)));
        return true;
    }
    // Only a to-many of the fetched entity itself is allowed. It is counted by a correlated
    // subquery over destination rows whose inverse to-one column holds t0.id. count(*) is never
    // NULL, so "=" and "!=" are safe under NOT.
    case PredicateNode::Kind::Count: {
        if (key->kind != KeyPath::Kind::ToMany || key->hop >= 0) {
            if (error)
                *error = invalid(QStringLiteral("'%1' is not a to-many of the entity").arg(node.keyPath));
            return false;
        }
        const ManagedObjectModel::Link &link = model_.link(key->entity, key->index);
        const EntityDescription &destination = model_.entity(link.destination);
        const QString &inverse = destination.relationships()[std::size_t(link.inverse)].name;
        *sql = QStringLiteral("(SELECT count(*) FROM %1 AS c WHERE c.%2 = t0.id) %3 ?")
                   .arg(quoted(destination.name()), quoted(inverse),
                        node.negated ? QStringLiteral("!=") : QStringLiteral("="));
        parameters_.push_back(QVariant(node.count));
        return true;
    }
    default:
        // And, Or and Not never reach here, since compile routes them elsewhere.
        return false;
    }
}

bool QueryBuilder::setSortDescriptors(const std::vector<SortDescriptor> &sort, Error *error)
{
    sortExpressions_.clear();
    sortKeys_.clear();
    ascending_.clear();
    // sortExpressions_, sortKeys_ and ascending_ grow together, so index i in each describes the
    // same sort term.
    for (const SortDescriptor &descriptor : sort) {
        const auto key = KeyPath::resolve(model_, entity_, descriptor.keyPath, error);
        if (!key)
            return false;
        // Sorting is allowed only on attributes other than Data.
        if (key->kind != KeyPath::Kind::Attribute || key->type == AttributeType::Data) {
            if (error)
                *error = invalid(QStringLiteral("cannot sort by '%1'").arg(descriptor.keyPath));
            return false;
        }
        sortExpressions_ << expression(*key);
        sortKeys_.push_back(*key);
        ascending_.push_back(descriptor.ascending);
    }
    return true;
}

QString QueryBuilder::fromClause() const
{
    const EntityDescription &entity = model_.entity(entity_);
    QString from = quoted(entity.name()) + QStringLiteral(" AS t0");
    // std::set iterates in ascending hop order, so the same joins always give the same text. LEFT
    // JOIN keeps rows whose to-one is empty; their joined columns read as NULL.
    for (const int hop : joins_) {
        const ManagedObjectModel::Link &link = model_.link(entity_, hop);
        from += QStringLiteral(" LEFT JOIN %1 AS %2 ON %2.id = t0.%3")
                    .arg(quoted(model_.entity(link.destination).name()), hopAlias(hop),
                         quoted(entity.relationships()[std::size_t(hop)].name));
    }
    return from;
}

QString QueryBuilder::whereClause() const
{
    return where_.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where_;
}

QString QueryBuilder::orderClause() const
{
    QStringList terms;
    for (int i = 0; i < sortExpressions_.size(); ++i)
        terms << sortExpressions_[i] + (ascending_[std::size_t(i)] ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    // t0.id is always the last term, so rows with equal sort values keep a fixed order; with no
    // descriptors the rows are ordered by id alone.
    terms << QStringLiteral("t0.id");
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

QStringList QueryBuilder::sortColumns() const
{
    return sortExpressions_;
}

// Objects are bound by their row id at binding time. Answers the next free position, e.g. three
// parameters from first = 1 fill 1 to 3 and answer 4.
int QueryBuilder::bindParameters(SqliteStatement &statement, int first) const
{
    for (const auto &parameter : parameters_) {
        if (const auto *object = std::get_if<const ManagedObject *>(&parameter))
            statement.bindInt64(first++, (*object)->objectId().rowId());
        else
            statement.bind(first++, std::get<QVariant>(parameter));
    }
    return first;
}

} // namespace store
