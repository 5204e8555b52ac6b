#pragma once

#include <QByteArray>
#include <QImage>

class Album;

// Small pictures of album covers for list rows, decoded once and kept in a bounded cache, so that
// scrolling a long list decodes only the covers it has not shown lately. A cover whose bytes
// change is decoded anew.
namespace albumThumbnails {

// The album's cover scaled to fit the given side (in pixels); null when it has none. The album is
// turned back into a fault afterwards (unless it has changes), so its cover bytes are not kept.
QImage forAlbum(Album *album, int side);
QImage fromBytes(const QByteArray &bytes, int side);

} // namespace albumThumbnails
