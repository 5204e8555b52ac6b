/*
 * Shifts a view by up to amount pixels on each axis as the pointer moves over its window. An
 * application-wide event filter catches moves and leaves on the window's native window, shiftFor
 * turns the pointer position into an offset, and apply sets the view's geometry to its resting
 * frame moved by that offset. The effect is a child of the view, so it goes with it.
 */
#include "ui/MotionEffect.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ui {

MotionEffect *MotionEffect::addParallaxEffect(QWidget *view, double amount)
{
    // A null view gets no effect.
    return view ? new MotionEffect(view, amount) : nullptr;
}

MotionEffect::MotionEffect(QWidget *view, double amount)
    : QObject(view)
    , view_(view)
    , amount_(amount)
    , rest_(view->geometry())
{
    watchWindow();
}

double MotionEffect::amount() const
{
    return amount_;
}

void MotionEffect::place(const QRect &frame)
{
    rest_ = frame;
    apply();
}

QPoint MotionEffect::shift() const
{
    return shift_;
}

QPoint MotionEffect::shiftFor(const QPoint &position, const QSize &size) const
{
    const auto along = [this](int at, int extent) {
        // Example with amount 10 across a 400-wide window: x 0 gives -10, 200 gives 0 and 400
        // gives +10. Positions outside the window are clamped, and a zero extent gives no shift.
        if (extent <= 0)
            return 0;
        const double fraction = std::clamp(static_cast<double>(at) / extent, 0.0, 1.0);
        return static_cast<int>(std::lround((fraction * 2.0 - 1.0) * amount_));
    };
    return {along(position.x(), size.width()), along(position.y(), size.height())};
}

// Moves of the pointer reach the window's native window whether or not a widget under it tracks
// the mouse, so the effect listens there, for whichever window the view is in at the moment.
void MotionEffect::watchWindow()
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool MotionEffect::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::Leave)
        return false;
    QWidget *window = view_->window();
    // A view that is itself a window is left alone, and events for any other window are ignored.
    if (window == view_ || watched != window->windowHandle())
        return false;
    if (type == QEvent::MouseMove)
        shift_ = shiftFor(static_cast<QMouseEvent *>(event)->position().toPoint(), window->size());
    else
        shift_ = {};
    apply();
    // The event is never consumed, so the window still handles it.
    return false;
}

void MotionEffect::apply()
{
    // With a null resting frame, the view is left where it is.
    if (!rest_.isNull())
        view_->setGeometry(rest_.translated(shift_));
}

} // namespace ui
