/*
 * Draws one image turned about its centre and drives the angle with an animation started in the
 * constructor. Each animation value is stored in rotation_ and triggers a repaint, and paintEvent
 * rotates the painter by that value. The animation runs from 0 to 100 radians over 200 seconds,
 * five times in a row.
 */
#include "library/lists/SpinningDiscView.h"

#include <QPainter>
#include <QVariantAnimation>

#include <numbers>

namespace {
constexpr qreal kTurnRadians = 100;
constexpr int kTurnMilliseconds = 200 * 1000;
constexpr int kTurns = 5;
} // namespace

SpinningDiscView::SpinningDiscView(const QImage &disc, QWidget *parent)
    : QWidget(parent)
    , disc_(disc)
    , spin_(new QVariantAnimation(this))
{
    // Mouse events pass through to the widgets beneath the disc.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    spin_->setStartValue(0.0);
    spin_->setEndValue(kTurnRadians);
    spin_->setDuration(kTurnMilliseconds);
    spin_->setLoopCount(kTurns);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        rotation_ = value.toReal();
        update();
    });
    spin_->start();
}

SpinningDiscView::~SpinningDiscView() = default;

bool SpinningDiscView::isSpinning() const
{
    // False once the five loops are over.
    return spin_->state() == QAbstractAnimation::Running;
}

void SpinningDiscView::paintEvent(QPaintEvent *)
{
    // A null image paints nothing.
    if (disc_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    // Rotating about the centre needs the move there and back; the angle is converted from radians
    // to degrees, so 0.5 radians turn the disc about 28.6 degrees.
    painter.translate(frame.center());
    painter.rotate(rotation_ * 180.0 / std::numbers::pi);
    painter.translate(-frame.center());
    painter.drawImage(frame, disc_);
}
