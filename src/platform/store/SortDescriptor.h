#pragma once

#include <QString>

namespace store {

// Orders a fetch by a key path (an attribute, or one to-one hop further: "album.name"). Text is
// ordered by code point, as given; a missing value comes first.
struct SortDescriptor {
    QString keyPath;
    bool ascending = true;
};

} // namespace store
