#pragma once

#include <QFont>
#include <QRect>
#include <QString>

// Where an album page puts its header and how high its rows are: the phone page and the pad page
// are one page with two geometries. Rectangles are in points; `width` in a frame stands for the
// page view's width and is filled in when the header is built.
struct AlbumPageGeometry {
    struct Text {
        QRect frame;
        QString fontName; // as ui::Font::named takes it
        qreal fontSize = 0;
        QFont font() const;
    };

    int headerHeight = 160;
    int blurTop = -110; // the blurred cover's top, above the header
    int blurHeight = 270;
    int blurRadius = 90;
    QRect cover{10, 10, 100, 100};
    Text albumLabel;
    Text artistLabel;
    Text genreLabel;
    Text releaseLabel;
    int bandHeight = 40; // the colour band along the header's lower edge
    QRect footerLabel{10, 40, 0, 50};
    qreal rowHeight = 44;

    static AlbumPageGeometry phone();
    static AlbumPageGeometry pad();

    int bandTop() const { return headerHeight - bandHeight; }
};
