#pragma once

#include <QString>

namespace store {

// One side of a relationship pair. Every relationship names its inverse on the destination; a
// to-one side keeps the link, a to-many side is the set of destination objects whose inverse
// to-one points back. Two to-one sides make a one-to-one pair.
struct RelationshipDescription {
    QString name;
    QString destination;
    QString inverse;
    bool toMany = false;
};

} // namespace store
