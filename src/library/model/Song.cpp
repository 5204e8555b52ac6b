/*
 * Maps Song's accessors onto the store's key-value calls: text attributes, the integer track and
 * three to-one relationships, each under the key the Song entity declares in the model.
 */
#include "library/model/Song.h"

#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Genre.h"

QString Song::name() const
{
    return textForKey(QStringLiteral("name"));
}

void Song::setName(const QString &name)
{
    setValueForKey(name, QStringLiteral("name"));
}

QString Song::duration() const
{
    // The duration is stored text, which the track cells show as given.
    return textForKey(QStringLiteral("duration"));
}

void Song::setDuration(const QString &duration)
{
    setValueForKey(duration, QStringLiteral("duration"));
}

QString Song::songPath() const
{
    // The path is plain text; the model indexes it as a file's identity.
    return textForKey(QStringLiteral("songPath"));
}

void Song::setSongPath(const QString &songPath)
{
    setValueForKey(songPath, QStringLiteral("songPath"));
}

qint64 Song::track() const
{
    // The track is the only integer attribute, and it is the key the album list sorts on.
    return integerForKey(QStringLiteral("track"));
}

void Song::setTrack(qint64 track)
{
    setValueForKey(track, QStringLiteral("track"));
}

QString Song::year() const
{
    // The year is kept as text, not as a number.
    return textForKey(QStringLiteral("year"));
}

void Song::setYear(const QString &year)
{
    setValueForKey(year, QStringLiteral("year"));
}

Album *Song::album() const
{
    return relatedForKey<Album>(QStringLiteral("album"));
}

void Song::setAlbum(Album *album)
{
    setObjectForKey(album, QStringLiteral("album"));
}

Artist *Song::artist() const
{
    return relatedForKey<Artist>(QStringLiteral("artist"));
}

void Song::setArtist(Artist *artist)
{
    setObjectForKey(artist, QStringLiteral("artist"));
}

Genre *Song::genre() const
{
    return relatedForKey<Genre>(QStringLiteral("genre"));
}

void Song::setGenre(Genre *genre)
{
    setObjectForKey(genre, QStringLiteral("genre"));
}
