#pragma once

#include "store/ManagedObject.h"

#include <QString>

#include <vector>

class Album;
class Song;

// A performer of the library: its name from the tags, its albums and its songs.
class Artist : public store::ManagedObject {
public:
    QString name() const;
    void setName(const QString &name);
    QString profileImage() const;
    void setProfileImage(const QString &profileImage);
    QString mbid() const;
    void setMbid(const QString &mbid);

    std::vector<Album *> albums() const;
    void addAlbumsObject(Album *album);
    void removeAlbumsObject(Album *album);
    std::vector<Song *> songs() const;
    void addSongsObject(Song *song);
    void removeSongsObject(Song *song);
};
