/*
 * Wraps a SegmentedControl in a horizontal scroll area whose segments come from a delegate.
 * reloadSegments asks the delegate for the count and titles and rebuilds the strip. fitSegments
 * sizes it at 96 points a segment, widened to the frame. A user pick, from the strip's
 * valueChanged or from the Left and Right keys, goes through picked, which scrolls the selection
 * into view and tells the delegate. The area takes keyboard focus and the wheel in place of the
 * strip.
 */
#include "ui/ScrollingSegmentedControl.h"

#include "ui/SegmentedControl.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace ui {

ScrollingSegmentedControl::ScrollingSegmentedControl(QWidget *parent)
    : QScrollArea(parent)
    , segments_(new SegmentedControl)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::NoRole);
    viewport()->setAutoFillBackground(false);
    // A transparent one-pixel border that turns blue on focus shows the keyboard stop without
    // shifting the content.
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: 1px solid transparent; border-radius: 4px; }"
                                 "QScrollArea:focus { border: 1px solid #2f7cf6; }"
                                 "QScrollBar:horizontal { height: 4px; background: transparent; }"
                                 "QScrollBar::handle:horizontal { background: rgba(128,128,128,0.6); border-radius: 2px; }"
                                 "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"));
    // One stop for Tab: the strip, whose keys move the selection.
    segments_->setFocusPolicy(Qt::NoFocus);
    setWidget(segments_);
    connect(segments_, &SegmentedControl::valueChanged, this, [this](int index) { picked(index); });
}

ScrollingSegmentedControl::~ScrollingSegmentedControl() = default;

void ScrollingSegmentedControl::setDelegate(ScrollingSegmentedControlDelegate *delegate)
{
    delegate_.reset(delegate);
    reloadSegments();
}

void ScrollingSegmentedControl::reloadSegments()
{
    // The selection survives a reload when its index still exists; with 3 segments left, an old
    // index of 4 becomes -1. An index of -1 stays -1.
    const int selected = segments_->selectedSegmentIndex();
    segments_->removeAllSegments();
    if (ScrollingSegmentedControlDelegate *d = delegate()) {
        const int count = d->numberOfSegments(*this);
        for (int index = 0; index < count; ++index)
            segments_->insertSegment(d->titleForSegment(*this, index), index);
    }
    // The selection is checked against the rebuilt count, so the rebuild must come first.
    segments_->setSelectedSegmentIndex(selected < numberOfSegments() ? selected : -1);
    fitSegments();
}

int ScrollingSegmentedControl::numberOfSegments() const
{
    return segments_->numberOfSegments();
}

QString ScrollingSegmentedControl::titleForSegment(int index) const
{
    return segments_->titleForSegment(index);
}

int ScrollingSegmentedControl::selectedSegmentIndex() const
{
    return segments_->selectedSegmentIndex();
}

void ScrollingSegmentedControl::setSelectedSegmentIndex(int index)
{
    segments_->setSelectedSegmentIndex(index);
    scrollToSelection();
}

void ScrollingSegmentedControl::setTintColor(const QColor &color)
{
    segments_->setTintColor(color);
}

QColor ScrollingSegmentedControl::tintColor() const
{
    return segments_->tintColor();
}

void ScrollingSegmentedControl::picked(int index)
{
    scrollToSelection();
    if (ScrollingSegmentedControlDelegate *d = delegate())
        d->didSelectSegment(*this, index);
}

void ScrollingSegmentedControl::scrollToSelection()
{
    const QRect segment = segments_->segmentRect(segments_->selectedSegmentIndex());
    // No selection gives an invalid rect, and nothing scrolls.
    if (segment.isValid())
        ensureVisible(segment.center().x(), segment.center().y(), segment.width() / 2 + 8, 0);
}

void ScrollingSegmentedControl::fitSegments()
{
    // At least one segment's width, so an empty strip is not zero wide.
    const int count = qMax(1, numberOfSegments());
    // As wide as the frame when the segments fit in it, so that a wide window shows no empty end.
    const int width = qMax(count * segmentWidth, viewport()->width());
    segments_->resize(width, qMax(1, viewport()->height()));
}

void ScrollingSegmentedControl::keyPressEvent(QKeyEvent *event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    const int next = selectedSegmentIndex() + step;
    // Other keys, and an arrow at either end of the row, go to the scroll area's own key handling.
    if (step == 0 || next < 0 || next >= numberOfSegments()) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    // The index is set first so picked scrolls to the new segment before the delegate hears of it.
    segments_->setSelectedSegmentIndex(next);
    picked(next);
}

void ScrollingSegmentedControl::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // A sideways delta is used if present, else the vertical one, so an ordinary wheel scrolls the
    // row; one notch of 120 moves 60 points.
    const int amount = delta.x() != 0 ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - amount / 2);
    // Accepted so the wheel does not also scroll an enclosing view.
    event->accept();
}

void ScrollingSegmentedControl::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The strip is resized before scrolling so the selection is found where the new width puts it.
    fitSegments();
    scrollToSelection();
}

} // namespace ui
