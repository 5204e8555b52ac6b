#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace store {

class ManagedObject;
struct PredicateNode;

// A typed condition on the objects of a fetch. Key paths name an attribute or a to-one of the
// entity, or go one to-one hop further ("album.name", "album.artist"). Values are always bound as
// parameters, never spliced into query text. An empty predicate matches every object.
class Predicate {
public:
    enum StringOption {
        Exact = 0,
        CaseInsensitive = 1,
        DiacriticInsensitive = 2,
    };

    Predicate();

    // key == value; a null value matches a missing value.
    static Predicate equal(const QString &keyPath, const QVariant &value);
    static Predicate notEqual(const QString &keyPath, const QVariant &value);
    // The to-one at keyPath is that object (nullptr: no object).
    static Predicate equal(const QString &keyPath, const ManagedObject *object);
    static Predicate notEqual(const QString &keyPath, const ManagedObject *object);
    // Text tests; options combine StringOption flags. An empty text matches every present value.
    static Predicate beginsWith(const QString &keyPath, const QString &text, int options = Exact);
    static Predicate contains(const QString &keyPath, const QString &text, int options = Exact);
    // The number of objects in the to-many `key` equals / differs from `count`.
    static Predicate countEqual(const QString &toManyKey, qint64 count);
    static Predicate countNotEqual(const QString &toManyKey, qint64 count);

    static Predicate allOf(std::vector<Predicate> predicates);
    static Predicate anyOf(std::vector<Predicate> predicates);
    static Predicate negation(const Predicate &predicate);

    bool isEmpty() const { return !node_; }
    const PredicateNode *node() const { return node_.get(); }
    // Readable form for logs, e.g. (album.name == "Blue") AND (duration == "3:05").
    QString description() const;

private:
    explicit Predicate(std::shared_ptr<const PredicateNode> node);

    std::shared_ptr<const PredicateNode> node_;
};

Predicate operator&&(const Predicate &a, const Predicate &b);
Predicate operator||(const Predicate &a, const Predicate &b);
Predicate operator!(const Predicate &p);

} // namespace store
