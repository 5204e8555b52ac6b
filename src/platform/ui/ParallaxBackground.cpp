#include "ui/ParallaxBackground.h"

#include "ui/TableView.h"
#include "ui/ViewFrame.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace ui {

namespace {
constexpr char kProperty[] = "melodriftParallaxBackground";
// Points of pull per degree the wheel turns; a notch (15 degrees) pulls 20 points.
constexpr double kPullPerDegree = 20.0 / 15.0;
constexpr int kReleaseMs = 180;
constexpr int kSpringMs = 250;
} // namespace

ParallaxBackground *ParallaxBackground::addBackgroundView(QAbstractScrollArea &area, QWidget *background,
                                                          double windowHeight, double dragDistanceLimit,
                                                          double parallaxFactor)
{
    ParallaxBackground *parallax = of(area);
    if (!parallax) {
        parallax = new ParallaxBackground(area);
        area.setProperty(kProperty, QVariant::fromValue(static_cast<QObject *>(parallax)));
    }
    parallax->install(background, windowHeight, dragDistanceLimit, parallaxFactor);
    return parallax;
}

ParallaxBackground *ParallaxBackground::of(const QAbstractScrollArea &area)
{
    return qobject_cast<ParallaxBackground *>(area.property(kProperty).value<QObject *>());
}

// The container and the observation are made once per area.
ParallaxBackground::ParallaxBackground(QAbstractScrollArea &area)
    : QObject(&area)
    , area_(area)
    , release_(new QTimer(this))
{
    // The container lies over the empty window at the top of the content, so the background's own
    // controls take clicks there; a wheel turned over it reaches the content as if over the rows.
    container_ = new QWidget(&area);
    container_->setGeometry(0, -50, area.width(), 50);
    connect(area.verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int) { offsetChanged(contentOffset()); });
    area.viewport()->installEventFilter(this);
    area.installEventFilter(this);
    release_->setSingleShot(true);
    release_->setInterval(kReleaseMs);
    connect(release_, &QTimer::timeout, this, &ParallaxBackground::springBack);
}

void ParallaxBackground::install(QWidget *background, double windowHeight, double dragDistanceLimit,
                                 double parallaxFactor)
{
    if (background_ && background_ != background) {
        // The container held the old background; it goes with its removal.
        background_->setParent(nullptr);
        background_->deleteLater();
    }
    parallaxFactor_ = parallaxFactor;
    background_ = background;
    windowHeight_ = windowHeight;
    dragDistanceLimit_ = dragDistanceLimit;
    if (!background_)
        return;
    viewFrame::setHeight(*container_, viewFrame::height(*background_));
    background_->setParent(container_);
    viewFrame::setTop(*background_, static_cast<int>((viewFrame::height(*background_) - windowHeight) / 2));
    background_->show();
    if (auto *table = qobject_cast<TableView *>(&area_)) {
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_TransparentForMouseEvents);
        window->setFixedHeight(static_cast<int>(windowHeight));
        table->setTableHeaderView(window);
    }
    lastOffset_ = contentOffset();
    placeContainer();
    container_->show();
    container_->raise();
}

void ParallaxBackground::placeContainer()
{
    if (!container_ || !background_)
        return;
    const QRect viewport = area_.viewport()->geometry();
    const int height = viewFrame::height(*background_);
    // In content coordinates the container ends at the window's height, where the rows begin;
    // the viewport itself stands lower by the pull.
    const int restTop = viewport.top() - static_cast<int>(pull_);
    const int bottom = restTop + static_cast<int>(windowHeight_ - contentOffset());
    container_->setGeometry(viewport.left(), bottom - height, viewport.width(), height);
    viewFrame::setWidth(*background_, viewport.width());
    viewFrame::setTop(*background_,
                      static_cast<int>((height - windowHeight_) / 2) - containerOffset_);
    // The background never covers the scroll bars.
    for (QScrollBar *bar : area_.findChildren<QScrollBar *>())
        if (bar->isVisible())
            bar->raise();
}

QWidget *ParallaxBackground::parallaxBackgroundView() const { return background_; }
QWidget *ParallaxBackground::parallaxContainer() const { return container_; }
double ParallaxBackground::windowHeight() const { return windowHeight_; }
double ParallaxBackground::dragDistanceLimit() const { return dragDistanceLimit_; }
double ParallaxBackground::parallaxFactor() const { return parallaxFactor_; }
int ParallaxBackground::containerContentOffset() const { return containerOffset_; }
void ParallaxBackground::setDraggingBlock(DragCallback block) { draggingBlock_ = std::move(block); }
void ParallaxBackground::setFinishDragBlock(DragCallback block) { finishDragBlock_ = std::move(block); }
bool ParallaxBackground::isDragging() const { return dragging_; }

double ParallaxBackground::contentOffset() const
{
    return area_.verticalScrollBar()->value() - pull_;
}

void ParallaxBackground::offsetChanged(double y)
{
    if (y == lastOffset_)
        return;
    lastOffset_ = y;
    contentOffsetUpdate(y);
    if (draggingBlock_)
        draggingBlock_(static_cast<int>(std::fabs(y)));
}

void ParallaxBackground::contentOffsetUpdate(double y)
{
    if (!dragging_ && finishDragBlock_)
        finishDragBlock_(static_cast<int>(std::fabs(y)));
    const double backgroundHeight = background_ ? viewFrame::height(*background_) : 0.0;
    // Outside the window's range the background stays where the last offset inside it put it.
    if (windowHeight_ - backgroundHeight < y && y < 0)
        containerOffset_ = static_cast<int>(std::floor(-y * parallaxFactor_));
    if (dragDistanceLimit_ > 0 && y < -dragDistanceLimit_)
        pullTo(dragDistanceLimit_, dragging_);
    placeContainer();
}

void ParallaxBackground::pullTo(double distance, bool dragging)
{
    dragging_ = dragging;
    distance = std::max(distance, 0.0);
    if (dragDistanceLimit_ > 0)
        distance = std::min(distance, dragDistanceLimit_);
    if (distance > 0 && pull_ == 0)
        viewportAtRest_ = area_.viewport()->geometry();
    pull_ = distance;
    // The rows (and the table header) come down with the pull; the container follows them.
    if (viewportAtRest_.isValid())
        area_.viewport()->move(viewportAtRest_.topLeft() + QPoint(0, static_cast<int>(pull_)));
    if (pull_ == 0)
        viewportAtRest_ = QRect();
    offsetChanged(contentOffset());
}

void ParallaxBackground::springBack()
{
    if (pull_ <= 0)
        return;
    auto *spring = new QVariantAnimation(this);
    spring->setStartValue(pull_);
    spring->setEndValue(0.0);
    spring->setDuration(kSpringMs);
    spring->setEasingCurve(QEasingCurve::OutCubic);
    connect(spring, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        pullTo(value.toDouble(), false);
    });
    spring_ = spring;
    spring->start(QAbstractAnimation::DeleteWhenStopped);
    pullTo(pull_, false);
}

bool ParallaxBackground::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport takes its new size after the area's own resize: the container follows it.
    if ((watched == &area_ || watched == area_.viewport()) && event->type() == QEvent::Resize) {
        placeContainer();
        return false;
    }
    if (watched == &area_ && event->type() == QEvent::Wheel && !forwardingWheel_ && container_
        && container_->geometry().contains(static_cast<QWheelEvent *>(event)->position().toPoint())) {
        // A wheel over the background, which the container passed on: the content's, as over the rows.
        const auto *wheel = static_cast<QWheelEvent *>(event);
        QWidget *viewport = area_.viewport();
        const QScopedValueRollback forwarding(forwardingWheel_, true);
        QWheelEvent forwarded(viewport->mapFrom(&area_, wheel->position()), wheel->globalPosition(),
                              wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                              wheel->phase(), wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(viewport, &forwarded);
        event->setAccepted(forwarded.isAccepted());
        return true;
    }
    if (watched != area_.viewport() || event->type() != QEvent::Wheel)
        return false;
    const auto *wheel = static_cast<QWheelEvent *>(event);
    const double degrees = wheel->angleDelta().y() / 8.0;
    const bool atTop = area_.verticalScrollBar()->value() == area_.verticalScrollBar()->minimum();
    if (!atTop || (degrees <= 0 && pull_ <= 0))
        return false;
    if (spring_)
        spring_->stop();
    pullTo(pull_ + degrees * kPullPerDegree, true);
    release_->start();
    return true;
}

} // namespace ui
