#include "library/lists/AlbumThumbnails.h"

#include "library/model/Album.h"

#include "store/ManagedObjectContext.h"

#include <QCache>
#include <QHash>

namespace albumThumbnails {

namespace {
// About a thousand row pictures.
constexpr int kCachedPixels = 1000 * 120 * 120;

QCache<QString, QImage> &cache()
{
    static QCache<QString, QImage> thumbnails(kCachedPixels);
    return thumbnails;
}
} // namespace

QImage fromBytes(const QByteArray &bytes, int side)
{
    if (bytes.isEmpty())
        return {};
    const QString key = QStringLiteral("%1:%2:%3").arg(qHash(bytes)).arg(bytes.size()).arg(side);
    if (const QImage *cached = cache().object(key))
        return *cached;
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return {};
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const qsizetype cost = qMax<qsizetype>(1, qsizetype(image.width()) * image.height());
    cache().insert(key, new QImage(image), cost);
    return image;
}

QImage forAlbum(Album *album, int side)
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

} // namespace albumThumbnails
