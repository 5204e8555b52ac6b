/*
 * Builds the two album page layouts. phone keeps the struct's defaults and sets only the four text
 * rows at x 120. pad enlarges the header, blur, cover and rows, and moves the texts to x 220,
 * beside its 200-point cover.
 */
#include "catalogue/AlbumPageGeometry.h"

#include "ui/Font.h"

namespace {
const QString helvetica = QStringLiteral("HelveticaNeue");
const QString helveticaBold = QStringLiteral("HelveticaNeue-Bold");
} // namespace

QFont AlbumPageGeometry::Text::font() const
{
    // Resolves the named font at the stored size on each call.
    return ui::Font::named(fontName, fontSize);
}

AlbumPageGeometry AlbumPageGeometry::phone()
{
    AlbumPageGeometry geometry;
    // Each Text is {frame, font name, font size}, and the texts stack downward from y 20.
    geometry.albumLabel = {{120, 20, 500, 35}, helvetica, 17};
    geometry.artistLabel = {{120, 43, 500, 27}, helvetica, 13};
    geometry.genreLabel = {{120, 57, 500, 27}, helvetica, 10};
    geometry.releaseLabel = {{120, 70, 500, 27}, helvetica, 10};
    return geometry;
}

AlbumPageGeometry AlbumPageGeometry::pad()
{
    AlbumPageGeometry geometry;
    geometry.headerHeight = 260;
    geometry.blurHeight = 360;
    geometry.cover = {10, 10, 200, 200};
    geometry.albumLabel = {{220, 20, 500, 35}, helveticaBold, 27};
    geometry.artistLabel = {{220, 53, 500, 27}, helvetica, 23};
    geometry.genreLabel = {{220, 77, 500, 27}, helvetica, 18};
    geometry.releaseLabel = {{220, 100, 500, 27}, helvetica, 18};
    geometry.rowHeight = 65;
    return geometry;
}
