/*
 * Draws its image centre-cropped into its rectangle minus the margins and repaints whenever the
 * image or margin changes. It ignores mouse events, so clicks pass to whatever lies beneath.
 */
#include "library/lists/PictureView.h"

#include <QPainter>

PictureView::PictureView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PictureView::setImage(const QImage &image)
{
    image_ = image;
    update();
}

void PictureView::setMargin(int margin)
{
    margin_ = margin;
    update();
}

void PictureView::paintEvent(QPaintEvent *)
{
    if (image_.isNull())
        return;
    const QRectF target = QRectF(rect()).adjusted(margin_, margin_, -margin_, -margin_);
    if (target.isEmpty())
        return;
    // The largest part of the picture with the frame's proportions, around its centre.
    const QSizeF source = QSizeF(target.size()).scaled(image_.size(), Qt::KeepAspectRatio);
    // An 80×80 target over a 300×200 image gives a 200×200 source, cut from x 50, y 0.
    const QRectF cut(QPointF((image_.width() - source.width()) / 2, (image_.height() - source.height()) / 2), source);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_, cut);
}
