/*
 * Decodes album cover bytes into row-sized images, keyed by the bytes and the side, in a QCache
 * whose cost is counted in pixels. forAlbum reads the cover, goes through fromBytes, then
 * refreshes the album so its bytes are dropped.
 */
#include "library/lists/AlbumThumbnails.h"

#include "library/model/Album.h"

#include "store/ManagedObjectContext.h"

#include <QHash>

AlbumThumbnails::AlbumThumbnails()
    : cache_(cachedPixels)
{
}

QImage AlbumThumbnails::fromBytes(const QByteArray &bytes, int side)
{
    if (bytes.isEmpty())
        return {};
    // A 500×300 cover asked at side 120 keys on its hash, its byte count and 120; it is scaled
    // down to 120×72 at a cost of 8640.
    const QString key = QStringLiteral("%1:%2:%3").arg(qHash(bytes)).arg(bytes.size()).arg(side);
    if (const QImage *cached = cache_.object(key))
        return *cached;
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return {};
    // Images already within the side are kept at their own size; only larger ones are scaled down,
    // keeping their aspect ratio.
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const qsizetype cost = qMax<qsizetype>(1, qsizetype(image.width()) * image.height());
    // The cache owns the heap copy and may drop it at once, so the local image is what gets
    // returned.
    cache_.insert(key, new QImage(image), cost);
    return image;
}

QImage AlbumThumbnails::forAlbum(Album *album, int side)
{
    if (!album)
        return {};
    const QImage thumbnail = fromBytes(album->albumArt(), side);
    // The cover bytes would otherwise stay with the album for good: scrolling a long list would
    // keep every cover it passed in memory.
    if (store::ManagedObjectContext *context = album->managedObjectContext())
        context->refreshObject(album);
    return thumbnail;
}
