/*
 * Builds predicates as shared, immutable trees of PredicateNode. Each factory makes one node
 * holding a kind, a key path and its operands, and allOf, anyOf and negation wrap child predicates
 * under And, Or or Not nodes. A predicate with no node stands for a condition every object meets,
 * and the combinators fold it in to match. description walks the tree to render it as text, for
 * example name BEGINSWITH[c] "ab". The operators &&, || and ! are thin shorthands for the three
 * combinators.
 */
#include "store/Predicate.h"

#include "store/ManagedObject.h"
#include "store/PredicateNode.h"

#include <QStringList>

namespace store {

namespace {
std::shared_ptr<PredicateNode> makeNode(PredicateNode::Kind kind, const QString &keyPath)
{
    auto node = std::make_shared<PredicateNode>();
    node->kind = kind;
    node->keyPath = keyPath;
    return node;
}

// Invalid and null variants print as nil, and strings are quoted. Byte arrays print only their
// length, e.g. a 3-byte value as <3 bytes>, so descriptions stay short whatever the data holds.
QString valueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("nil");
    if (value.typeId() == QMetaType::QString)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    return value.toString();
}

// Letters follow the flag order, case then diacritics: both flags give [cd]. Neither flag gives an
// empty string, so the operator prints bare.
QString optionText(int options)
{
    QString text;
    if (options & Predicate::CaseInsensitive)
        text += QLatin1Char('c');
    if (options & Predicate::DiacriticInsensitive)
        text += QLatin1Char('d');
    return text.isEmpty() ? text : QLatin1Char('[') + text + QLatin1Char(']');
}
} // namespace

Predicate::Predicate() = default;

Predicate::Predicate(std::shared_ptr<const PredicateNode> node) : node_(std::move(node)) {}

Predicate Predicate::equal(const QString &keyPath, const QVariant &value)
{
    auto node = makeNode(PredicateNode::Kind::Compare, keyPath);
    node->value = value;
    return Predicate(node);
}

Predicate Predicate::notEqual(const QString &keyPath, const QVariant &value)
{
    auto node = makeNode(PredicateNode::Kind::Compare, keyPath);
    node->value = value;
    // Same Compare node as equal, told apart only by negated, which description turns into !=.
    node->negated = true;
    return Predicate(node);
}

Predicate Predicate::equal(const QString &keyPath, const ManagedObject *object)
{
    auto node = makeNode(PredicateNode::Kind::CompareObject, keyPath);
    node->object = object;
    return Predicate(node);
}

Predicate Predicate::notEqual(const QString &keyPath, const ManagedObject *object)
{
    auto node = makeNode(PredicateNode::Kind::CompareObject, keyPath);
    node->object = object;
    node->negated = true;
    return Predicate(node);
}

Predicate Predicate::beginsWith(const QString &keyPath, const QString &text, int options)
{
    auto node = makeNode(PredicateNode::Kind::BeginsWith, keyPath);
    node->value = text;
    node->options = options;
    return Predicate(node);
}

Predicate Predicate::contains(const QString &keyPath, const QString &text, int options)
{
    auto node = makeNode(PredicateNode::Kind::Contains, keyPath);
    node->value = text;
    node->options = options;
    return Predicate(node);
}

Predicate Predicate::countEqual(const QString &toManyKey, qint64 count)
{
    auto node = makeNode(PredicateNode::Kind::Count, toManyKey);
    node->count = count;
    return Predicate(node);
}

Predicate Predicate::countNotEqual(const QString &toManyKey, qint64 count)
{
    auto node = makeNode(PredicateNode::Kind::Count, toManyKey);
    node->count = count;
    node->negated = true;
    return Predicate(node);
}

// Empty children match everything and add nothing to a conjunction, so they are dropped. If none
// remain, the result is itself empty: allOf({Predicate(), Predicate()}) describes as
// TRUEPREDICATE.
Predicate Predicate::allOf(std::vector<Predicate> predicates)
{
    auto node = makeNode(PredicateNode::Kind::And, QString());
    for (Predicate &p : predicates) {
        if (!p.isEmpty())
            node->children.push_back(std::move(p));
    }
    return node->children.empty() ? Predicate() : Predicate(node);
}

// Unlike allOf, one empty alternative makes the whole result empty at once and discards the
// children already gathered. An empty list yields an Or node with no children, whose description
// is an empty string.
Predicate Predicate::anyOf(std::vector<Predicate> predicates)
{
    auto node = makeNode(PredicateNode::Kind::Or, QString());
    for (Predicate &p : predicates) {
        if (p.isEmpty()) // one alternative matches everything
            return Predicate();
        node->children.push_back(std::move(p));
    }
    return Predicate(node);
}

// Keeps the child as given, even an empty one, whose description then reads NOT (TRUEPREDICATE).
Predicate Predicate::negation(const Predicate &predicate)
{
    auto node = makeNode(PredicateNode::Kind::Not, QString());
    node->children.push_back(predicate);
    return Predicate(node);
}

QString Predicate::description() const
{
    if (!node_)
        return QStringLiteral("TRUEPREDICATE");
    const PredicateNode &n = *node_;
    // Only Compare, CompareObject and Count nodes use this operator; the BeginsWith and Contains
    // factories never set negated.
    const QString op = n.negated ? QStringLiteral("!=") : QStringLiteral("==");
    switch (n.kind) {
    case PredicateNode::Kind::Compare:
        return QStringLiteral("%1 %2 %3").arg(n.keyPath, op, valueText(n.value));
    case PredicateNode::Kind::CompareObject:
        // An object operand prints as its id, entity index then row, e.g. 2/17, or as nil when no
        // object was given.
        return QStringLiteral("%1 %2 %3").arg(n.keyPath, op,
                                              n.object ? n.object->objectId().toString() : QStringLiteral("nil"));
    case PredicateNode::Kind::BeginsWith:
        return QStringLiteral("%1 BEGINSWITH%2 %3").arg(n.keyPath, optionText(n.options), valueText(n.value));
    case PredicateNode::Kind::Contains:
        return QStringLiteral("%1 CONTAINS%2 %3").arg(n.keyPath, optionText(n.options), valueText(n.value));
    case PredicateNode::Kind::Count:
        // The count goes through a second arg so it is formatted as an integer, e.g. tracks.@count
        // != 0.
        return QStringLiteral("%1.@count %2 %3").arg(n.keyPath, op).arg(n.count);
    case PredicateNode::Kind::And:
    // Each child is parenthesised, so nesting stays unambiguous: (a == 1) AND ((b == 2) OR (c ==
    // 3)).
    case PredicateNode::Kind::Or: {
        QStringList parts;
        for (const Predicate &child : n.children)
            parts << QLatin1Char('(') + child.description() + QLatin1Char(')');
        return parts.join(n.kind == PredicateNode::Kind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    }
    case PredicateNode::Kind::Not:
        return QStringLiteral("NOT (%1)").arg(n.children.front().description());
    }
    return QString();
}

// Built through allOf, so with one empty operand the result is an And node holding only the other
// operand.
Predicate operator&&(const Predicate &a, const Predicate &b)
{
    return Predicate::allOf({a, b});
}

// Built through anyOf, so an empty operand makes the whole result empty, matching everything.
Predicate operator||(const Predicate &a, const Predicate &b)
{
    return Predicate::anyOf({a, b});
}

Predicate operator!(const Predicate &p)
{
    return Predicate::negation(p);
}

} // namespace store
