/*
 * Makes a QScrollArea behave as a scroll view with literal frames. Its built-in scroll bars stay
 * hidden but still hold the range and value, while two overlay bars, children of the area itself,
 * mirror them in both directions. relayoutContent turns the content size and viewport size into
 * the bars' ranges and the content widget's size. A single-shot timer hides the overlays after
 * scrolling or pointer activity, and setContentOffset may run an animation that a QPointer tracks.
 */
#include "ui/ScrollView.h"

#include "ui/ParallaxBackground.h"

#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

namespace ui {

namespace {
constexpr int overlayThickness = 7;
constexpr int scrollAnimationMs = 250;
constexpr int barsLingerMs = 900;

// The overlay bar follows the hidden bar of the area (range, page, value) and drives it back.
void mirror(QScrollBar *hidden, QScrollBar *overlay)
{
    // A fresh range copies the steps too, and an overlay with nothing to scroll is hidden at once.
    QObject::connect(hidden, &QScrollBar::rangeChanged, overlay, [hidden, overlay](int minimum, int maximum) {
        overlay->setRange(minimum, maximum);
        overlay->setPageStep(hidden->pageStep());
        overlay->setSingleStep(hidden->singleStep());
        if (maximum <= minimum)
            overlay->hide();
    });
    // The two connections do not loop, because setValue with an unchanged value emits nothing.
    QObject::connect(hidden, &QScrollBar::valueChanged, overlay, &QScrollBar::setValue);
    QObject::connect(overlay, &QScrollBar::valueChanged, hidden, &QScrollBar::setValue);
    overlay->setVisible(false);
}
} // namespace

ScrollView::ScrollView(QWidget *parent)
    : QScrollArea(parent)
    , content_(new QWidget)
    , horizontalOverlay_(new QScrollBar(Qt::Horizontal, this))
    , verticalOverlay_(new QScrollBar(Qt::Vertical, this))
    , hideBarsTimer_(new QTimer(this))
{
    hideBarsTimer_->setSingleShot(true);
    hideBarsTimer_->setInterval(barsLingerMs);
    connect(hideBarsTimer_, &QTimer::timeout, this, &ScrollView::hideOverlayBars);
    setFrameShape(QFrame::NoFrame);
    // The content widget's size is set by relayoutContent, not by the area.
    setWidgetResizable(false);
    // Hidden built-in bars keep working as the model of the scroll position; only the overlays are
    // seen.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    content_->setAutoFillBackground(false);
    setWidget(content_);
    viewport()->setAutoFillBackground(false);
    mirror(horizontalScrollBar(), horizontalOverlay_);
    mirror(verticalScrollBar(), verticalOverlay_);
    // Any scroll, from the wheel, keys, overlays or code, shows the bars for a moment.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ScrollView::flashOverlayBars);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ScrollView::flashOverlayBars);
    // Keys that a child does not take scroll the view, as the wheel does.
    horizontalOverlay_->setFocusPolicy(Qt::NoFocus);
    verticalOverlay_->setFocusPolicy(Qt::NoFocus);
    styleOverlayBars();
}

ScrollView::~ScrollView()
{
    // A parallax watches this area's events; it goes while the area is still whole, before the
    // base classes' destructors send their last events.
    delete ParallaxBackground::of(*this);
}

QWidget *ScrollView::contentView() const
{
    return content_;
}

void ScrollView::addSubview(QWidget *widget)
{
    const QRect frame = widget->geometry();
    // The frame is read before reparenting and set again after it, so it stands as coordinates in
    // the content view.
    widget->setParent(content_);
    widget->setGeometry(frame);
    // Reparenting leaves a widget hidden, so it must be shown again.
    widget->show();
}

QSize ScrollView::contentSize() const
{
    return contentSize_;
}

void ScrollView::setContentSize(const QSize &size)
{
    contentSize_ = size;
    relayoutContent();
}

QPoint ScrollView::contentOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void ScrollView::setContentOffset(const QPoint &offset, bool animated)
{
    // The animation deletes itself when stopped, and the QPointer then reads null, so a new scroll
    // cancels a running one.
    if (animation_)
        animation_->stop();
    if (!animated) {
        horizontalScrollBar()->setValue(offset.x());
        verticalScrollBar()->setValue(offset.y());
        return;
    }
    auto *animation = new QVariantAnimation(this);
    // QVariantAnimation interpolates QPoint values, moving both axes together.
    animation->setStartValue(contentOffset());
    animation->setEndValue(offset);
    animation->setDuration(scrollAnimationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        horizontalScrollBar()->setValue(value.toPoint().x());
        verticalScrollBar()->setValue(value.toPoint().y());
    });
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ScrollView::scrollRectToVisible(const QRect &rect, bool animated)
{
    const QSize visible = viewport()->size();
    QPoint offset = contentOffset();
    // Worked case: viewport 100 high, offset 0, rect from 150 to 179: the bottom passes the view,
    // so y becomes 180 - 100 = 80. The top test comes after, so for a rect taller than the view
    // its top wins.
    if (rect.right() >= offset.x() + visible.width())
        offset.setX(rect.right() + 1 - visible.width());
    if (rect.left() < offset.x())
        offset.setX(rect.left());
    if (rect.bottom() >= offset.y() + visible.height())
        offset.setY(rect.bottom() + 1 - visible.height());
    if (rect.top() < offset.y())
        offset.setY(rect.top());
    const QPoint limit(horizontalScrollBar()->maximum(), verticalScrollBar()->maximum());
    // Clamped to the bars' ranges so a rect near the content's end asks for no offset beyond it.
    offset = QPoint(qBound(0, offset.x(), limit.x()), qBound(0, offset.y(), limit.y()));
    setContentOffset(offset, animated);
}

QColor ScrollView::backgroundColor() const
{
    return backgroundColor_;
}

void ScrollView::setBackgroundColor(const QColor &color)
{
    backgroundColor_ = color;
    viewport()->update();
    update();
}

ScrollView::IndicatorStyle ScrollView::indicatorStyle() const
{
    return indicatorStyle_;
}

void ScrollView::setIndicatorStyle(IndicatorStyle style)
{
    indicatorStyle_ = style;
    styleOverlayBars();
}

bool ScrollView::scrollsToTop() const
{
    return scrollsToTop_;
}

void ScrollView::setScrollsToTop(bool scrolls)
{
    scrollsToTop_ = scrolls;
}

void ScrollView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    relayoutContent();
}

void ScrollView::paintEvent(QPaintEvent *event)
{
    // QAbstractScrollArea sends viewport paints to paintEvent, so the colour goes onto the
    // viewport under the content; an invalid colour paints nothing.
    if (backgroundColor_.isValid()) {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), backgroundColor_);
    }
    QScrollArea::paintEvent(event);
}

void ScrollView::enterEvent(QEnterEvent *event)
{
    QScrollArea::enterEvent(event);
    flashOverlayBars();
    // Stopping the timer after the flash keeps the bars up while the pointer stays over the view.
    hideBarsTimer_->stop();
}

void ScrollView::leaveEvent(QEvent *event)
{
    QScrollArea::leaveEvent(event);
    // The bars hide 900 ms after the pointer leaves, unless a scroll restarts the timer.
    hideBarsTimer_->start();
}

void ScrollView::flashOverlayBars()
{
    for (QScrollBar *overlay : {horizontalOverlay_, verticalOverlay_}) {
        if (overlay->maximum() > overlay->minimum()) {
            overlay->show();
            overlay->raise();
        }
    }
    // Each scroll restarts the timer, so with the pointer outside the bars hide 900 ms after the
    // last scroll.
    if (!underMouse())
        hideBarsTimer_->start();
}

void ScrollView::hideOverlayBars()
{
    // The bars stay while the pointer is over the view or an overlay is being dragged.
    if (underMouse() || horizontalOverlay_->isSliderDown() || verticalOverlay_->isSliderDown())
        return;
    horizontalOverlay_->hide();
    verticalOverlay_->hide();
}

void ScrollView::relayoutContent()
{
    // The content view covers at least the visible area, so that subviews placed beyond the
    // content size still show; only the content size scrolls.
    const QSize visible = viewport()->size();
    // Worked case: content size 300x1000 in a 400x600 viewport gives a 400x1000 content widget, a
    // horizontal range of 0 to 0 and a vertical range of 0 to 400.
    content_->resize(contentSize_.expandedTo(visible));
    // Setting the hidden bars' ranges reaches the overlays through the mirror connections.
    horizontalScrollBar()->setRange(0, qMax(0, contentSize_.width() - visible.width()));
    verticalScrollBar()->setRange(0, qMax(0, contentSize_.height() - visible.height()));
    horizontalScrollBar()->setPageStep(visible.width());
    verticalScrollBar()->setPageStep(visible.height());
    placeOverlayBars();
}

void ScrollView::placeOverlayBars()
{
    // The overlays lie on the area's bottom and right edges, 7 points thick, over the viewport
    // rather than beside it.
    horizontalOverlay_->setGeometry(0, height() - overlayThickness, width(), overlayThickness);
    verticalOverlay_->setGeometry(width() - overlayThickness, 0, overlayThickness, height());
    // Raised above the viewport, which is also a child of the area.
    horizontalOverlay_->raise();
    verticalOverlay_->raise();
}

void ScrollView::styleOverlayBars()
{
    // Both Default and Black get the dark handle; only White differs.
    const QString handle = indicatorStyle_ == IndicatorStyle::White ? QStringLiteral("rgba(255, 255, 255, 170)")
                                                                    : QStringLiteral("rgba(0, 0, 0, 130)");
    const QString sheet = QStringLiteral("QScrollBar { background: transparent; border: none; margin: 1px; }"
                                         "QScrollBar::handle { background: %1; border-radius: 2px; min-width: 20px;"
                                         " min-height: 20px; }"
                                         "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                                         "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
                              .arg(handle);
    horizontalOverlay_->setStyleSheet(sheet);
    verticalOverlay_->setStyleSheet(sheet);
}

} // namespace ui
