#pragma once

#include "store/ManagedObject.h"

#include <QString>

class Song;

// A genre with its one song (a single song, not a set). Nothing in the library records genres.
class Genre : public store::ManagedObject {
public:
    QString name() const;
    void setName(const QString &name);
    Song *songs() const;
    void setSongs(Song *song);
};
