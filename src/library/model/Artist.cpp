/*
 * Maps Artist's accessors onto the store's key-value calls, one key per stored attribute or
 * relationship. The key strings must match the names the Artist entity declares in the model.
 */
#include "library/model/Artist.h"

#include "library/model/Album.h"
#include "library/model/Song.h"

QString Artist::name() const
{
    return textForKey(QStringLiteral("name"));
}

void Artist::setName(const QString &name)
{
    setValueForKey(name, QStringLiteral("name"));
}

QString Artist::profileImage() const
{
    // The profile image is stored as text, not as bytes.
    return textForKey(QStringLiteral("profileImage"));
}

void Artist::setProfileImage(const QString &profileImage)
{
    setValueForKey(profileImage, QStringLiteral("profileImage"));
}

QString Artist::mbid() const
{
    return textForKey(QStringLiteral("mbid"));
}

void Artist::setMbid(const QString &mbid)
{
    setValueForKey(mbid, QStringLiteral("mbid"));
}

std::vector<Album *> Artist::albums() const
{
    // Albums and songs are to-many relationships: they are read as lists and changed one member at
    // a time.
    return membersForKey<Album>(QStringLiteral("albums"));
}

void Artist::addAlbumsObject(Album *album)
{
    addObjectForKey(album, QStringLiteral("albums"));
}

void Artist::removeAlbumsObject(Album *album)
{
    removeObjectForKey(album, QStringLiteral("albums"));
}

std::vector<Song *> Artist::songs() const
{
    return membersForKey<Song>(QStringLiteral("songs"));
}

void Artist::addSongsObject(Song *song)
{
    addObjectForKey(song, QStringLiteral("songs"));
}

void Artist::removeSongsObject(Song *song)
{
    removeObjectForKey(song, QStringLiteral("songs"));
}
