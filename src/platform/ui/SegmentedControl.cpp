/*
 * Draws and drives a row of titled segments. titles_ holds one string per segment, selected_ and
 * pressed_ are indexes into it (-1 for none), and every geometry question goes through
 * segmentRect, which splits the current width evenly. Mouse press and release, and the Left and
 * Right keys, change selected_ and emit valueChanged; the setters only change state and repaint.
 * Title colours and fonts are looked up per state in the attribute map, falling back to Normal and
 * then to built-in defaults.
 */
#include "ui/SegmentedControl.h"

#include <QKeyEvent>

#include "ui/Font.h"
#include "ui/SystemColors.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ui {

namespace {

constexpr qreal cornerRadius = 4;
constexpr int titlePadding = 12;

} // namespace

SegmentedControl::SegmentedControl(const QStringList &titles, QWidget *parent)
    : QWidget(parent)
    , titles_(titles)
{
    // Reached with Tab, changed with Left and Right.
    setFocusPolicy(Qt::TabFocus);
    // Starts at its natural size, so a control made with titles is already sized for them.
    resize(sizeHint());
}

int SegmentedControl::numberOfSegments() const
{
    return int(titles_.size());
}

void SegmentedControl::insertSegment(const QString &title, int index)
{
    // Out-of-range indexes are clamped, so inserting at numberOfSegments() appends.
    const int position = qBound(0, index, numberOfSegments());
    titles_.insert(position, title);
    // Keeps the same title selected: with segment 1 selected, inserting at 0 moves the selection
    // to 2. A selection of -1 stays -1 because position is never negative.
    if (selected_ >= position)
        ++selected_;
    updateGeometry();
    update();
}

void SegmentedControl::removeAllSegments()
{
    titles_.clear();
    selected_ = -1;
    updateGeometry();
    update();
}

QString SegmentedControl::titleForSegment(int index) const
{
    // value() gives an empty string for an index out of range.
    return titles_.value(index);
}

void SegmentedControl::setTitle(const QString &title, int index)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    titles_[index] = title;
    update();
}

int SegmentedControl::selectedSegmentIndex() const
{
    return selected_;
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    // Anything outside the segments, including -1, means no selection; no valueChanged is sent.
    selected_ = (index >= 0 && index < numberOfSegments()) ? index : -1;
    update();
}

QColor SegmentedControl::tintColor() const
{
    return tint_.isValid() ? tint_ : SystemColors::tint();
}

void SegmentedControl::setTintColor(const QColor &color)
{
    tint_ = color;
    update();
}

TextAttributes SegmentedControl::titleTextAttributes(ControlState state) const
{
    return attributes_.value(state);
}

void SegmentedControl::setTitleTextAttributes(const TextAttributes &attributes, ControlState state)
{
    attributes_.insert(state, attributes);
    updateGeometry();
    update();
}

QColor SegmentedControl::titleColor(ControlState state) const
{
    const QColor own = attributes_.value(state).foregroundColor;
    if (own.isValid())
        return own;
    const QColor normal = attributes_.value(ControlState::Normal).foregroundColor;
    if (normal.isValid())
        return normal;
    // Last resort when no attributes set a colour: white on the tint-filled selected segment, the
    // tint elsewhere.
    return state == ControlState::Selected ? QColor(Qt::white) : tintColor();
}

QFont SegmentedControl::titleFont(ControlState state) const
{
    const auto own = attributes_.value(state).font;
    if (own)
        return *own;
    return attributes_.value(ControlState::Normal).font.value_or(Font::systemFont(13));
}

QRect SegmentedControl::segmentRect(int index) const
{
    const int count = numberOfSegments();
    if (index < 0 || index >= count)
        return {};
    // The integer division spreads the rounding so the segments leave no gaps: a width of 200 with
    // 3 segments gives 0–66, 66–133 and 133–200.
    const int left = width() * index / count;
    const int right = width() * (index + 1) / count;
    return QRect(left, 0, right - left, height());
}

QSize SegmentedControl::sizeHint() const
{
    const QFontMetricsF metrics(titleFont(ControlState::Normal));
    qreal widest = 0;
    for (const QString &title : titles_)
        widest = qMax(widest, metrics.horizontalAdvance(title));
    // Every segment gets the widest title plus padding on both sides. A widest title of 50 with 3
    // segments gives ceil(74) * 3 = 222; the minimum of 1 keeps the width positive when there are
    // no segments.
    return QSize(qMax(1, qCeil(widest + 2 * titlePadding) * numberOfSegments()), standardHeight);
}

int SegmentedControl::segmentAt(const QPoint &point) const
{
    for (int index = 0; index < numberOfSegments(); ++index) {
        if (segmentRect(index).contains(point))
            return index;
    }
    return -1;
}

void SegmentedControl::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms a segment; other buttons clear pressed_.
    pressed_ = event->button() == Qt::LeftButton ? segmentAt(event->position().toPoint()) : -1;
    update();
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent *event)
{
    const int tapped = segmentAt(event->position().toPoint());
    // A tap counts only if it is released over the segment it was pressed on, so dragging off a
    // segment cancels it.
    const bool completed = event->button() == Qt::LeftButton && tapped >= 0 && tapped == pressed_;
    pressed_ = -1;
    update();
    if (!completed || tapped == selected_ || !isEnabled())
        return;
    selected_ = tapped;
    emit valueChanged(selected_);
}

void SegmentedControl::keyPressEvent(QKeyEvent *event)
{
    // Other keys give step 0 and go on to QWidget, so Tab and the rest still work. From no
    // selection, Right picks segment 0.
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    const int next = selected_ + step;
    if (step == 0 || next < 0 || next >= numberOfSegments() || !isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    selected_ = next;
    update();
    emit valueChanged(selected_);
}

void SegmentedControl::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void SegmentedControl::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.4);
    // The half-pixel inset centres the 1-pixel outline on whole pixels, so it is drawn sharp and
    // not cut off at the widget's edges.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(frame, cornerRadius, cornerRadius);
    const QColor tint = tintColor();

    painter.save();
    // The fills are clipped to the rounded outline, so the end segments follow the corners.
    painter.setClipPath(outline);
    for (int index = 0; index < numberOfSegments(); ++index) {
        if (index == selected_) {
            painter.fillRect(segmentRect(index), tint);
        } else if (index == pressed_) {
            QColor pressedFill = tint;
            pressedFill.setAlphaF(0.15);
            painter.fillRect(segmentRect(index), pressedFill);
        }
    }
    painter.restore();

    // The thicker frame is the only sign of keyboard focus, which is why the focus handlers
    // repaint.
    painter.setPen(QPen(tint, hasFocus() ? 2.5 : 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    // A divider goes at the left edge of each segment after the first.
    for (int index = 1; index < numberOfSegments(); ++index) {
        const qreal x = segmentRect(index).left() + 0.5;
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
    }

    for (int index = 0; index < numberOfSegments(); ++index) {
        const ControlState state = index == selected_ ? ControlState::Selected : ControlState::Normal;
        const QFont font = titleFont(state);
        painter.setFont(font);
        painter.setPen(titleColor(state));
        // Titles keep 4 pixels away from the dividers and end in an ellipsis when they are too
        // long.
        const QRect area = segmentRect(index).adjusted(4, 0, -4, 0);
        painter.drawText(area, Qt::AlignCenter,
                         QFontMetricsF(font).elidedText(titles_.at(index), Qt::ElideRight, area.width()));
    }
}

} // namespace ui
