#pragma once

#include <memory>

namespace store {
class ManagedObjectModel;
}

// The library's model "Melodrift": Artist, Album, Song and Genre with their three relationship
// pairs kept as inverses, and indexes for every lookup of the import and the lists.
class MelodriftModel {
public:
    static std::shared_ptr<const store::ManagedObjectModel> create();
};
