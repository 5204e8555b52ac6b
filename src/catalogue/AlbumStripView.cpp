/*
 * Lays out one item: a bordered cover button inset 10 from the item's top-left, with a title and
 * an artist label stacked under it. Both labels go through adoptItemView, so a refill removes
 * them.
 */
#include "catalogue/AlbumStripView.h"

#include "graphics/DarkColor.h"
#include "ui/Button.h"
#include "ui/ControlState.h"
#include "ui/Font.h"
#include "ui/Label.h"

AlbumStripView::AlbumStripView(net::ImageLoader &images, QWidget *parent)
    : AlbumStrip(images, parent)
{
}

qreal AlbumStripView::layOutItem(const AlbumStripItem &item, ui::Button *button)
{
    const qreal size = itemSize();
    const qreal x = leftLength();
    // With W 80 at x 10 the button is 70×70 at (10, 10) and the title sits at y 80; in a 100-high
    // strip the artist line at y 90 gets min(13, 10) = 10 of height, and the next item starts 90
    // further on.
    button->setGeometry(QRectF(x, 10, size - 10, size - 10).toRect());
    button->setBorder(1.0, itemBorderColor());
    button->setBackgroundColor(item.backgroundColor);
    loadCover(item, button, item.defaultBackgroundImage);
    // The selected image is only the highlighted-state background, shown while the cover is
    // pressed.
    if (!item.selectedBackgroundImage.isNull())
        button->setBackgroundImage(item.selectedBackgroundImage, ui::ControlState::Highlighted);

    // The texts stay readable on a dark strip as on a light one.
    const bool dark = graphics::isDarkColor(backgroundColor());
    auto *title = new ui::Label(item.title, contentView());
    title->setGeometry(QRectF(x, size, size, 13).toRect());
    title->setFont(ui::Font::named(QStringLiteral("HelveticaNeue"), 10));
    title->setTextColor(dark ? QColor(Qt::white) : QColor(Qt::black));
    adoptItemView(title);

    auto *artist = new ui::Label(item.artist, contentView());
    // Kept inside the strip, whose foot would otherwise cut the line's lower edge.
    artist->setGeometry(QRectF(x, size + 10, size, qMin(13.0, height() - size - 10)).toRect());
    artist->setFont(ui::Font::named(QStringLiteral("HelveticaNeue"), 9));
    artist->setTextColor(dark ? QColor(Qt::lightGray) : QColor(Qt::darkGray));
    adoptItemView(artist);
    return size + 10;
}
