#pragma once

#include "store/Error.h"
#include "store/KeyPath.h"
#include "store/Predicate.h"
#include "store/SortDescriptor.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <set>
#include <variant>
#include <vector>

namespace store {

class ManagedObjectModel;
class SqliteStatement;
struct PredicateNode;

// Turns a typed predicate and sort descriptors into the FROM, WHERE and ORDER BY parts of a query
// over one entity. Values go into the parameter list, never into the text. The fetched entity is
// aliased t0; each followed to-one joins its destination.
class QueryBuilder {
public:
    QueryBuilder(const ManagedObjectModel &model, int entity);

    bool setPredicate(const Predicate &predicate, Error *error);
    bool setSortDescriptors(const std::vector<SortDescriptor> &sort, Error *error);

    QString fromClause() const;
    QString whereClause() const;   // "" or " WHERE ..."
    QString condition() const { return where_; } // the bare WHERE condition, "" for none
    QString orderClause() const;   // " ORDER BY ..., t0.id"
    QStringList sortColumns() const; // the sort expressions, to select them
    const std::vector<KeyPath> &sortKeys() const { return sortKeys_; }
    const std::vector<bool> &ascending() const { return ascending_; }
    // Binds the WHERE parameters from position `first` on; answers the next free position.
    int bindParameters(SqliteStatement &statement, int first = 1) const;

private:
    bool compile(const PredicateNode &node, bool underNot, QString *sql, Error *error);
    bool compileLeaf(const PredicateNode &node, bool underNot, QString *sql, Error *error);
    QString expression(const KeyPath &key);

    const ManagedObjectModel &model_;
    int entity_;
    std::set<int> joins_;
    QString where_;
    // Objects are bound by the id they have at binding time: an object saved after the query was
    // built has a new id by then.
    std::vector<std::variant<QVariant, const ManagedObject *>> parameters_;
    QStringList sortExpressions_;
    std::vector<KeyPath> sortKeys_;
    std::vector<bool> ascending_;
};

} // namespace store
