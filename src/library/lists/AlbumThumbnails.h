#pragma once

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QString>
#include <QtGlobal>

class Album;

// Small pictures of album covers for list rows, decoded once and kept in a bounded cache, so that
// scrolling a long list decodes only the covers it has not shown lately. A cover whose bytes
// change is decoded anew. The application delegate owns the one every list reaches through its
// services, so the lists share what each has decoded. Main thread only.
class AlbumThumbnails {
public:
    // The cache's bound, in pixels: about a thousand row pictures.
    static constexpr qsizetype cachedPixels = 1000 * 120 * 120;

    AlbumThumbnails();
    Q_DISABLE_COPY_MOVE(AlbumThumbnails)

    // The album's cover scaled to fit the given side (in pixels); null when it has none. The album
    // is turned back into a fault afterwards (unless it has changes), so its cover bytes are not kept.
    QImage forAlbum(Album *album, int side);
    QImage fromBytes(const QByteArray &bytes, int side);

private:
    QCache<QString, QImage> cache_;
};
