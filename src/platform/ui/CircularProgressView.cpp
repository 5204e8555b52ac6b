/*
 * Keeps a target fraction and a shown fraction that trails it while an animation runs. setProgress
 * clamps the target, then either copies it to the shown value at once or starts a fresh animation
 * from the shown value, and paintEvent draws the track ring and an arc for the shown value only.
 */
#include "ui/CircularProgressView.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ui {

CircularProgressView::CircularProgressView(QWidget *parent)
    : QWidget(parent)
{
    resize(sizeHint());
}

CircularProgressView::~CircularProgressView() = default;

void CircularProgressView::setProgress(double progress, bool animated)
{
    // NaN and infinities become 0; otherwise the value is clamped, so 1.7 becomes 1 and -0.2
    // becomes 0.
    progress_ = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    // A running animation is dropped first so two never write shown_ at once; a new one starts
    // from wherever the old one left shown_.
    if (animation_) {
        animation_->stop();
        animation_->deleteLater();
        animation_ = nullptr;
    }
    // A hidden widget jumps straight to the value, since an animation there would not be seen.
    if (!animated || !isVisible()) {
        shown_ = progress_;
        update();
        return;
    }
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(shown_);
    animation_->setEndValue(progress_);
    animation_->setDuration(250);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        shown_ = value.toDouble();
        update();
    });
    animation_->start();
}

void CircularProgressView::setTrackTintColor(const QColor &color)
{
    trackTint_ = color;
    update();
}

void CircularProgressView::setProgressTintColor(const QColor &color)
{
    progressTint_ = color;
    update();
}

void CircularProgressView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    // The stroke is an eighth of the side but at least 2, so a 20-pixel square gets 2.5.
    const qreal line = std::max<qreal>(2.0, side / 8);
    // Inset by half the stroke so it stays inside the square: side 20 with stroke 2.5 gives a ring
    // 17.5 across.
    const QRectF ring((width() - side) / 2 + line / 2, (height() - side) / 2 + line / 2, side - line, side - line);
    painter.setPen(QPen(trackTint_, line));
    painter.drawEllipse(ring);
    if (shown_ <= 0)
        return;
    // Flat caps end the arc exactly at its angle; a start of 90 degrees with a negative span fills
    // clockwise from the top, so 0.25 spans -1440 sixteenths.
    painter.setPen(QPen(progressTint_, line, Qt::SolidLine, Qt::FlatCap));
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawArc(ring, 90 * 16, -int(std::lround(shown_ * 360 * 16)));
}

} // namespace ui
