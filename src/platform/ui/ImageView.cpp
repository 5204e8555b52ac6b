/*
 * Paints one image inside the widget's rect. Each setter stores its value and schedules a repaint.
 * paintEvent fills the optional background, then draws the image into the rectangle that the
 * static imageRect computes for the present content mode.
 */
#include "ui/ImageView.h"

#include <QPainter>

namespace ui {

ImageView::ImageView(QWidget *parent)
    : QWidget(parent)
{
}

ImageView::ImageView(const Image &image, QWidget *parent)
    : QWidget(parent)
    , image_(image)
{
}

Image ImageView::image() const
{
    return image_;
}

void ImageView::setImage(const Image &image)
{
    image_ = image;
    update();
}

ImageView::ContentMode ImageView::contentMode() const
{
    return contentMode_;
}

void ImageView::setContentMode(ContentMode mode)
{
    contentMode_ = mode;
    update();
}

QColor ImageView::backgroundColor() const
{
    return backgroundColor_;
}

void ImageView::setBackgroundColor(const QColor &color)
{
    backgroundColor_ = color;
    update();
}

QRectF ImageView::imageRect(const QSizeF &imageSize, const QRectF &frame, ContentMode mode)
{
    // Stretching uses the frame unchanged, as does an image of zero width or height, which has no
    // proportions to keep.
    if (mode == ContentMode::ScaleToFill || imageSize.isEmpty())
        return frame;
    // Example: a 200x100 image in a 100x100 frame stays 200x100 when filling, centred so it spans
    // x -50 to 150, and becomes 100x50 when fitting, spanning y 25 to 75.
    const QSizeF scaled = imageSize.scaled(frame.size(), mode == ContentMode::ScaleAspectFill
                                                             ? Qt::KeepAspectRatioByExpanding
                                                             : Qt::KeepAspectRatio);
    QRectF target(QPointF(), scaled);
    target.moveCenter(frame.center());
    return target;
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (backgroundColor_.isValid())
        painter.fillRect(rect(), backgroundColor_);
    if (image_.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Filling can reach past the frame, so the clip crops what overflows.
    painter.setClipRect(rect());
    painter.drawImage(imageRect(image_.size(), QRectF(rect()), contentMode_), image_.image());
}

} // namespace ui
