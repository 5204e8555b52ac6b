#include "catalogue/FPActivityView.h"

#include <QEasingCurve>
#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>
#include <qdrawutil.h>

#include <utility>

namespace {

constexpr int enteringMs = 500;
constexpr int slideLegMs = 1000;

QVariantAnimation *makeTranslationAnimation(QObject *parent, qreal from, qreal to, int durationMs)
{
    auto *animation = new QVariantAnimation(parent);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    return animation;
}

} // namespace

FPActivityView::FPActivityView(const QRect &frame, const ui::Image &activityBar, const QMargins &capInsets,
                               QWidget *parent)
    : QWidget(parent), activityBar_(activityBar), capInsets_(capInsets)
{
    // Drawn at pixel ratio 1 with the insets scaled by hand, so @2x artwork keeps caps of the same size in points.
    activityBarPixels_ = QPixmap::fromImage(activityBar.image());
    activityBarPixels_.setDevicePixelRatio(1);
    setGeometry(frame);
}

FPActivityView::~FPActivityView() = default;

// Worked out from the width the bar has now: the screens make their bars at the phone's width and
// widen them with their view, and a slide under way goes on between the new thirds.
QRect FPActivityView::activityImageFrame() const
{
    const int third = width() / 3;
    return QRect(third, 0, third, height());
}

qreal FPActivityView::activityImageTranslation() const
{
    return position_ * (width() / 3);
}

QRectF FPActivityView::activityImageRect() const
{
    return QRectF(activityImageFrame()).translated(activityImageTranslation(), 0);
}

void FPActivityView::start()
{
    stopAnimations();
    position_ = 0;
    phase_ = Phase::Entering;
    update();
    enterRightThird();
}

void FPActivityView::stop()
{
    stopAnimations();
    position_ = 0;
    phase_ = Phase::Stopped;
    update();
}

void FPActivityView::enterRightThird()
{
    // From the middle third by the image's frame x (one third) into the right third.
    entering_ = makeTranslationAnimation(this, 0, 1, enteringMs);
    connect(entering_, &QVariantAnimation::valueChanged, this, &FPActivityView::setPosition);
    connect(entering_, &QAbstractAnimation::finished, this, &FPActivityView::slideBetweenOuterThirds);
    entering_->start(QAbstractAnimation::DeleteWhenStopped);
}

void FPActivityView::slideBetweenOuterThirds()
{
    entering_ = nullptr;
    phase_ = Phase::Sliding;
    // The image now stands at x = 2T; it slides to translation T - 2T (x = 0) and back, without end.
    const qreal right = position_;
    const qreal left = -right;
    sliding_ = new QSequentialAnimationGroup(this);
    for (auto [from, to] : {std::pair{right, left}, std::pair{left, right}}) {
        QVariantAnimation *leg = makeTranslationAnimation(sliding_, from, to, slideLegMs);
        connect(leg, &QVariantAnimation::valueChanged, this, &FPActivityView::setPosition);
        sliding_->addAnimation(leg);
    }
    sliding_->setLoopCount(-1);
    sliding_->start(QAbstractAnimation::DeleteWhenStopped);
}

void FPActivityView::setPosition(const QVariant &value)
{
    position_ = value.toReal();
    update();
}

void FPActivityView::stopAnimations()
{
    // Stopping deletes them (DeleteWhenStopped); forget them first so no handler sees a stale pointer.
    if (QVariantAnimation *entering = std::exchange(entering_, nullptr)) {
        entering->disconnect(this);
        entering->stop();
    }
    if (QSequentialAnimationGroup *sliding = std::exchange(sliding_, nullptr))
        sliding->stop();
}

void FPActivityView::paintEvent(QPaintEvent *)
{
    if (phase_ == Phase::Stopped || activityBarPixels_.isNull())
        return;
    const qreal scale = activityBar_.scale();
    const QMargins sourceInsets(qRound(capInsets_.left() * scale), qRound(capInsets_.top() * scale),
                                qRound(capInsets_.right() * scale), qRound(capInsets_.bottom() * scale));
    QPainter painter(this);
    painter.translate(activityImageTranslation(), 0);
    qDrawBorderPixmap(&painter, activityImageFrame(), capInsets_, activityBarPixels_, activityBarPixels_.rect(),
                      sourceInsets);
}
