#pragma once

#include "store/Predicate.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace store {

// The parts of a predicate, read by the query builder and by the in-memory test of unsaved objects.
struct PredicateNode {
    enum class Kind { Compare, CompareObject, BeginsWith, Contains, Count, And, Or, Not };

    Kind kind = Kind::Compare;
    bool negated = false; // for Compare, CompareObject and Count: != instead of ==
    QString keyPath;
    QVariant value;
    const ManagedObject *object = nullptr;
    int options = 0;
    qint64 count = 0;
    std::vector<Predicate> children;
};

} // namespace store
