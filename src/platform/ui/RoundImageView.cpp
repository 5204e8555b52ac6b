/*
 * Paints an image cut to a circle inscribed in the widget, scaled to cover that circle, then
 * strokes an optional ring over it; each setter stores its value and schedules a repaint.
 */
#include "ui/RoundImageView.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

RoundImageView::RoundImageView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void RoundImageView::setImage(const QImage &image)
{
    image_ = image;
    update();
}

void RoundImageView::setBorder(const QColor &color, qreal width)
{
    borderColor_ = color;
    borderWidth_ = width;
    update();
}

void RoundImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Inset by half the border so the stroke, centred on the ellipse, stays inside the widget; a
    // 4-point border on 100x100 gives a circle from 2 to 98.
    const QRectF circle = QRectF(rect()).adjusted(borderWidth_ / 2, borderWidth_ / 2, -borderWidth_ / 2, -borderWidth_ / 2);
    if (!image_.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.setClipPath(clip);
        // Scaling by expanding covers the circle; a 200x100 image in a 96x96 circle becomes
        // 192x96, centred, with its sides clipped off.
        const QSizeF filled = QSizeF(image_.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(circle.center().x() - filled.width() / 2, circle.center().y() - filled.height() / 2,
                            filled.width(), filled.height());
        painter.drawImage(target, image_);
        painter.setClipping(false);
    }
    // A zero width draws no ring, which is the default.
    if (borderWidth_ > 0) {
        painter.setPen(QPen(borderColor_, borderWidth_));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    }
}

} // namespace ui
