#include "library/AlbumArtwork.h"

#include "foundation/KeyedArchive.h"
#include "graphics/DominantColors.h"
#include "graphics/ImageData.h"
#include "graphics/StackBlur.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {

// Covers are worked on at a quarter of their size. A blur of radius 120 leaves nothing that
// a quarter-size picture cannot hold: the blurred copy is stored at that size (radius 30) and
// looks the same when drawn to its frame, while decoding, blurring and encoding cost a
// sixteenth. The colours come from a sample far smaller than that anyway.
constexpr int workingScale = 4;

bool hasCover(const std::optional<QByteArray> &cover)
{
    return cover && !cover->isEmpty();
}

} // namespace

const QByteArray &AlbumArtwork::placeholderCover()
{
    static const QByteArray bytes = [] {
        QFile file(QStringLiteral(":/images/UnknownAlbum.png"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return bytes;
}

QImage AlbumArtwork::workingImage(const QByteArray &cover)
{
    QBuffer buffer;
    buffer.setData(cover);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(QSize(std::max(1, size.width() / workingScale), std::max(1, size.height() / workingScale)));
    return reader.read();
}

QByteArray AlbumArtwork::colorsOf(const QImage &image)
{
    return foundation::KeyedArchive::archiveColors(graphics::DominantColors::fromImage(image, colorCount));
}

QByteArray AlbumArtwork::blurOf(const QImage &image)
{
    return graphics::ImageData::png(graphics::stackBlur(image, blurRadius / workingScale),
                                   graphics::ImageData::PngEffort::Fast);
}

QByteArray AlbumArtwork::albumArt(const std::optional<QByteArray> &cover)
{
    return hasCover(cover) ? *cover : placeholderCover();
}

QByteArray AlbumArtwork::colors(const std::optional<QByteArray> &cover)
{
    return colorsOf(hasCover(cover) ? workingImage(*cover) : QImage());
}

QByteArray AlbumArtwork::blurriedImage(const std::optional<QByteArray> &cover)
{
    return hasCover(cover) ? blurOf(workingImage(*cover)) : QByteArray();
}

AlbumArtwork::Set AlbumArtwork::fromCover(const std::optional<QByteArray> &cover)
{
    const QImage image = hasCover(cover) ? workingImage(*cover) : QImage();
    return {albumArt(cover), colorsOf(image), image.isNull() ? QByteArray() : blurOf(image)};
}
