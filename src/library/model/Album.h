#pragma once

#include "store/ManagedObject.h"

#include <QByteArray>
#include <QString>

#include <vector>

class Artist;
class Song;

// An album of one artist: its name, its cover bytes, the blurred cover, the archived cover colours
// and its songs. The picture bytes are read from the store only when asked for.
class Album : public store::ManagedObject {
public:
    QString name() const;
    void setName(const QString &name);
    QByteArray albumArt() const;
    void setAlbumArt(const QByteArray &albumArt);
    QByteArray blurriedImage() const;
    void setBlurriedImage(const QByteArray &blurriedImage);
    QByteArray colors() const;
    void setColors(const QByteArray &colors);

    Artist *artist() const;
    void setArtist(Artist *artist);
    std::vector<Song *> songs() const;
    void addSongsObject(Song *song);
    void removeSongsObject(Song *song);
};
