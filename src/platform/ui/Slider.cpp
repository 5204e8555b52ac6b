/*
 * Maps a real range onto QAbstractSlider's integer positions 0 to kSteps and draws the track and
 * thumb itself. During a drag the mouse handlers move only the slider position; the committed
 * value and doubleValueChanged follow at release. userAction does the same for keys and the wheel.
 * setDoubleValue sets the position from code with signals blocked and is ignored during a drag.
 * Changing a bound keeps the real value and moves the thumb to match.
 */
#include "ui/Slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr int kThumbSize = 14;
constexpr int kTrackHeight = 3;
} // namespace

Slider::Slider(QWidget *parent)
    : QAbstractSlider(parent)
{
    setOrientation(Qt::Horizontal);
    // Every real range is laid over these kSteps positions, so a single step is 10 positions and a
    // page is 100.
    setRange(0, kSteps);
    setSingleStep(kSteps / 100);
    setPageStep(kSteps / 10);
    setFocusPolicy(Qt::StrongFocus);
    // With tracking off, a drag changes only sliderPosition and not value, so the value is
    // committed once, at release.
    setTracking(false);
    connect(this, &QAbstractSlider::actionTriggered, this, &Slider::userAction);
}

double Slider::minimumValue() const
{
    return minimum_;
}

void Slider::setMinimumValue(double minimum)
{
    // The real value is read before the bound changes and written back after. With a range of
    // 0..60 at 30, a new minimum of 20 gives (30 − 20) / 40, which puts the thumb at position 250.
    const double value = doubleValue();
    minimum_ = minimum;
    setDoubleValue(value);
}

double Slider::maximumValue() const
{
    return maximum_;
}

void Slider::setMaximumValue(double maximum)
{
    const double value = doubleValue();
    maximum_ = maximum;
    setDoubleValue(value);
}

double Slider::doubleValue() const
{
    // Reads sliderPosition rather than value, so a drag in progress is reported where the thumb
    // is. A range of 0..60 at position 250 gives 15.
    return minimum_ + (maximum_ - minimum_) * sliderPosition() / kSteps;
}

void Slider::setDoubleValue(double value)
{
    if (dragging_)
        return; // the user's hand wins over the clock
    const double span = maximum_ - minimum_;
    // An empty or inverted span puts the thumb at the start, and values outside the range are
    // pinned to its ends.
    const double fraction = span > 0 ? std::clamp((value - minimum_) / span, 0.0, 1.0) : 0.0;
    // Blocks valueChanged(int), so a change made from code reaches no listener.
    const QSignalBlocker blocker(this);
    setValue(static_cast<int>(std::lround(fraction * kSteps)));
    update();
}

void Slider::setMinimumTrackImage(const Image &image)
{
    minimumTrack_ = image;
    update();
}

void Slider::setMaximumTrackImage(const Image &image)
{
    maximumTrack_ = image;
    update();
}

void Slider::setThumbImage(const Image &image)
{
    thumb_ = image;
    update();
}

Image Slider::minimumTrackImage() const
{
    return minimumTrack_;
}

Image Slider::maximumTrackImage() const
{
    return maximumTrack_;
}

Image Slider::thumbImage() const
{
    return thumb_;
}

QColor Slider::tintColor() const
{
    return tint_;
}

void Slider::setTintColor(const QColor &color)
{
    tint_ = color;
    update();
}

// Keys and the wheel: one signal per step.
void Slider::userAction(int action)
{
    // SliderMove comes from dragging, which mouseReleaseEvent reports once; SliderNoAction has
    // nothing to report.
    if (action == SliderMove || action == SliderNoAction)
        return;
    // Qt has already moved sliderPosition for the action but not the value; the value is committed
    // here because tracking is off.
    setValue(sliderPosition());
    emit doubleValueChanged(doubleValue());
}

int Slider::stepsAt(int x) const
{
    // Positions run between the thumb's centre at each end. A width of 114 leaves 100 usable
    // pixels, so x 57 gives (57 − 7) × 1000 / 100 = 500. The floor of 1 keeps a very narrow widget
    // from dividing by zero.
    const int usable = std::max(width() - kThumbSize, 1);
    return std::clamp((x - kThumbSize / 2) * kSteps / usable, 0, kSteps);
}

QRect Slider::thumbRect() const
{
    // The inverse of stepsAt: the thumb's left edge runs from 0 to usable. Position 500 on a
    // slider 114 wide puts it at 50.
    const int usable = std::max(width() - kThumbSize, 0);
    const int x = usable * sliderPosition() / kSteps;
    return QRect(x, (height() - kThumbSize) / 2, kThumbSize, kThumbSize);
}

void Slider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractSlider::mousePressEvent(event);
    dragging_ = true;
    setSliderDown(true);
    // A press jumps the thumb straight to the pointer, so the thumb itself need not be grabbed.
    setSliderPosition(stepsAt(event->position().toPoint().x()));
    update();
}

void Slider::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_)
        return;
    setSliderPosition(stepsAt(event->position().toPoint().x()));
    update();
}

void Slider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    setSliderDown(false);
    setValue(sliderPosition());
    emit doubleValueChanged(doubleValue());
}

void Slider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect thumb = thumbRect();
    const int trackTop = (height() - kTrackHeight) / 2;
    // The filled part of the track runs to the thumb's centre, and the rest runs from there to the
    // right edge.
    const QRect done(0, trackTop, thumb.center().x(), kTrackHeight);
    const QRect left(thumb.center().x(), trackTop, width() - thumb.center().x(), kTrackHeight);
    // Without a tint, the filled track and the focus ring both use this fixed colour.
    const QColor tint = tint_.isValid() ? tint_ : QColor(0, 122, 255);
    if (!minimumTrack_.isNull())
        painter.drawImage(done, minimumTrack_.image());
    else
        painter.fillRect(done, tint);
    if (!maximumTrack_.isNull())
        painter.drawImage(left, maximumTrack_.image());
    else
        painter.fillRect(left, QColor(182, 182, 182));
    if (!thumb_.isNull()) {
        painter.drawImage(thumb, thumb_.image());
    } else {
        painter.setPen(QColor(0, 0, 0, 60));
        painter.setBrush(Qt::white);
        painter.drawEllipse(thumb.adjusted(1, 1, -1, -1));
    }
    // A dotted rectangle round the whole widget shows that it has keyboard focus.
    if (hasFocus()) {
        painter.setPen(QPen(tint, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace ui
