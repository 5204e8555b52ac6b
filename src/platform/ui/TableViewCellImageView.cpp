/*
 * Holds a cell's source image and a cached pixmap fitted into a square of a requested side.
 * setImage drops the cache and emits changed, and pixmapForSide rebuilds the pixmap only when the
 * side or the device pixel ratio differs from the last call.
 */
#include "ui/TableViewCellImageView.h"

#include <cmath>

namespace ui {

TableViewCellImageView::TableViewCellImageView(QObject *parent) : QObject(parent) {}

void TableViewCellImageView::setImage(const QImage &image)
{
    // Replacing a null image with a null image does nothing, so no changed signal and no repaint.
    if (image.isNull() && image_.isNull())
        return;
    image_ = image;
    scaled_ = {};
    // -1 matches no real side, so the next pixmapForSide call rebuilds.
    scaledSide_ = -1;
    emit changed();
}

const QPixmap &TableViewCellImageView::pixmapForSide(int side, qreal devicePixelRatio) const
{
    if (side == scaledSide_ && devicePixelRatio == scaledRatio_)
        return scaled_;
    // The key is recorded before the null check, so an empty result is cached as well.
    scaledSide_ = side;
    scaledRatio_ = devicePixelRatio;
    if (image_.isNull() || side <= 0) {
        scaled_ = {};
        return scaled_;
    }
    // For example, side 40 at ratio 2 gives an 80 by 80 pixel target.
    const int pixels = static_cast<int>(std::lround(side * devicePixelRatio));
    // Small pictures keep their own size; large ones (album covers) shrink to the row.
    const bool fits = image_.width() <= side && image_.height() <= side;
    scaled_ = fits ? QPixmap::fromImage(image_)
                   : QPixmap::fromImage(image_.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // An unscaled image keeps ratio 1 and is drawn at its own pixel size; a scaled one carries the
    // screen ratio so it spans side logical pixels.
    scaled_.setDevicePixelRatio(fits ? 1.0 : devicePixelRatio);
    return scaled_;
}

} // namespace ui
