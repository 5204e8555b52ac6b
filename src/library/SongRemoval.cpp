/*
 * Counts the songs that share an artist or album with the song being removed. Deletes that song in
 * the given context, along with its album and artist when it was their last song, and does not
 * save.
 */
#include "library/SongRemoval.h"

#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Song.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/Predicate.h"

namespace {

QString otherSongs(store::ManagedObjectContext &context, const QString &key, const store::ManagedObject *owner)
{
    const store::FetchRequest request(QStringLiteral("Song"), store::Predicate::equal(key, owner));
    const qint64 count = context.countForFetchRequest(request).value_or(0);
    // The song itself is subtracted, so an album holding 3 songs answers "2". A failed count
    // becomes 0 and answers "-1", which never matches "0".
    return QString::number(count - 1);
}

} // namespace

QString SongRemoval::getSongCount(store::ManagedObjectContext &context, const Artist *artist)
{
    return otherSongs(context, QStringLiteral("artist"), artist);
}

QString SongRemoval::getAlbumCount(store::ManagedObjectContext &context, const Album *album)
{
    return otherSongs(context, QStringLiteral("album"), album);
}

void SongRemoval::removeSong(store::ManagedObjectContext &context, Song *song, Album *album, Artist *artist)
{
    if (album && !album->isDeleted() && getAlbumCount(context, album) == QLatin1String("0"))
        context.deleteObject(album);
    if (artist && !artist->isDeleted() && getSongCount(context, artist) == QLatin1String("0"))
        context.deleteObject(artist);
    if (song && !song->isDeleted())
        context.deleteObject(song);
}
