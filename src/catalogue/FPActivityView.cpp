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
    const int third = frame.width() / 3;
    activityImageFrame_ = QRect(third, 0, third, frame.height());
}

FPActivityView::~FPActivityView() = default;

QRectF FPActivityView::activityImageRect() const
{
    return QRectF(activityImageFrame_).translated(translation_, 0);
}

void FPActivityView::start()
{
    stopAnimations();
    translation_ = 0;
    phase_ = Phase::Entering;
    update();
    enterRightThird();
}

void FPActivityView::stop()
{
    stopAnimations();
    translation_ = 0;
    phase_ = Phase::Stopped;
    update();
}

void FPActivityView::enterRightThird()
{
    const qreal frameX = activityImageFrame_.x();
    entering_ = makeTranslationAnimation(this, 0, frameX, enteringMs);
    connect(entering_, &QVariantAnimation::valueChanged, this, &FPActivityView::setTranslation);
    connect(entering_, &QAbstractAnimation::finished, this, &FPActivityView::slideBetweenOuterThirds);
    entering_->start(QAbstractAnimation::DeleteWhenStopped);
}

void FPActivityView::slideBetweenOuterThirds()
{
    entering_ = nullptr;
    phase_ = Phase::Sliding;
    // The image now stands at x = 2T; it slides to translation T - 2T (x = 0) and back, without end.
    const qreal right = translation_;
    const qreal left = activityImageFrame_.x() - activityImageRect().x();
    sliding_ = new QSequentialAnimationGroup(this);
    for (auto [from, to] : {std::pair{right, left}, std::pair{left, right}}) {
        QVariantAnimation *leg = makeTranslationAnimation(sliding_, from, to, slideLegMs);
        connect(leg, &QVariantAnimation::valueChanged, this, &FPActivityView::setTranslation);
        sliding_->addAnimation(leg);
    }
    sliding_->setLoopCount(-1);
    sliding_->start(QAbstractAnimation::DeleteWhenStopped);
}

void FPActivityView::setTranslation(const QVariant &value)
{
    translation_ = value.toReal();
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
    painter.translate(translation_, 0);
    qDrawBorderPixmap(&painter, activityImageFrame_, capInsets_, activityBarPixels_, activityBarPixels_.rect(),
                      sourceInsets);
}
