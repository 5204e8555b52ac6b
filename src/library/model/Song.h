#pragma once

#include "store/ManagedObject.h"

#include <QString>

class Album;
class Artist;
class Genre;

// One audio file of the library, known by its absolute path: its title, duration text, track
// number and year from the tags, with its album and artist.
class Song : public store::ManagedObject {
public:
    QString name() const;
    void setName(const QString &name);
    QString duration() const;
    void setDuration(const QString &duration);
    QString songPath() const;
    void setSongPath(const QString &songPath);
    qint64 track() const; // 0 when the tag has none
    void setTrack(qint64 track);
    QString year() const;
    void setYear(const QString &year);

    Album *album() const;
    void setAlbum(Album *album);
    Artist *artist() const;
    void setArtist(Artist *artist);
    Genre *genre() const;
    void setGenre(Genre *genre);
};
