/*
 * Lays out each album strip item as a wide cover button with rounded corners.
 */
#include "catalogue/RoundedAlbumStripView.h"

#include "ui/Button.h"
#include "ui/ControlState.h"

RoundedAlbumStripView::RoundedAlbumStripView(net::ImageLoader &images, QWidget *parent)
    : AlbumStrip(images, parent)
{
}

qreal RoundedAlbumStripView::layOutItem(const AlbumStripItem &item, ui::Button *button)
{
    const qreal size = itemSize();
    // For an item size of 100 the button is 135 wide and 65 high at y 10, and 140 is returned, 5
    // more than the button's width.
    button->setGeometry(QRectF(leftLength(), 10, size + 35, size - 35).toRect());
    button->setBorder(0.1, itemBorderColor());
    button->setCornerRadius(10);
    button->setBackgroundColor(item.backgroundColor);
    loadCover(item, button, {});
    if (!item.selectedBackgroundImage.isNull())
        button->setBackgroundImage(item.selectedBackgroundImage, ui::ControlState::Highlighted);
    return size + 40;
}
