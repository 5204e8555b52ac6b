/*
 * Maps Album's accessors onto the store's key-value calls. Each getter and setter reads or writes
 * the stored attribute or relationship whose key it names, and those key strings must match the
 * names the Album entity declares in the model.
 */
#include "library/model/Album.h"

#include "library/model/Artist.h"
#include "library/model/Song.h"

QString Album::name() const
{
    return textForKey(QStringLiteral("name"));
}

void Album::setName(const QString &name)
{
    setValueForKey(name, QStringLiteral("name"));
}

QByteArray Album::albumArt() const
{
    // The cover, the blurred cover and the colours are raw bytes; decoding them is left to their
    // readers, such as the colour archive that the song list unpacks.
    return dataForKey(QStringLiteral("albumArt"));
}

void Album::setAlbumArt(const QByteArray &albumArt)
{
    setValueForKey(albumArt, QStringLiteral("albumArt"));
}

QByteArray Album::blurriedImage() const
{
    return dataForKey(QStringLiteral("blurriedImage"));
}

void Album::setBlurriedImage(const QByteArray &blurriedImage)
{
    setValueForKey(blurriedImage, QStringLiteral("blurriedImage"));
}

QByteArray Album::colors() const
{
    return dataForKey(QStringLiteral("colors"));
}

void Album::setColors(const QByteArray &colors)
{
    setValueForKey(colors, QStringLiteral("colors"));
}

Artist *Album::artist() const
{
    // The artist is a single related object, while songs come back as a list and change one member
    // at a time through add and remove.
    return relatedForKey<Artist>(QStringLiteral("artist"));
}

void Album::setArtist(Artist *artist)
{
    setObjectForKey(artist, QStringLiteral("artist"));
}

std::vector<Song *> Album::songs() const
{
    return membersForKey<Song>(QStringLiteral("songs"));
}

void Album::addSongsObject(Song *song)
{
    addObjectForKey(song, QStringLiteral("songs"));
}

void Album::removeSongsObject(Song *song)
{
    removeObjectForKey(song, QStringLiteral("songs"));
}
