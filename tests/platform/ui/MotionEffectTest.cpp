/*
 * Checks the pointer-driven parallax shift. shiftFor maps the pointer's place in the window to a
 * shift of up to the amount on each axis, with no shift at the centre and clamping outside the
 * window. place sets the view's rest frame. A mouse move adds the shift to that frame, and a Leave
 * event takes it away again.
 */
#include "ui/MotionEffect.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

TEST(MotionEffectTest, ThePointerAcrossTheWindowShiftsTheViewUpToItsAmount)
{
    QWidget window;
    window.resize(400, 200);
    auto *view = new QWidget(&window);
    ui::MotionEffect *effect = ui::MotionEffect::addParallaxEffect(view, 10.0);
    const struct {
        QPoint pointer;
        QPoint shift;
    } cases[] = {
        {{0, 0}, {-10, -10}}, {{400, 200}, {10, 10}}, {{200, 100}, {0, 0}}, {{300, 50}, {5, -5}}, {{-50, 900}, {-10, 10}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(effect->shiftFor(c.pointer, window.size()), c.shift) << c.pointer.x() << "," << c.pointer.y();

    effect->place(QRect(50, 40, 100, 100));
    window.show();
    ASSERT_NE(window.windowHandle(), nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 0), QPointF(400, 0), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &move);
    // A pointer at (400, 0) gives a shift of (10, -10), so the rest frame at (50, 40) shows at
    // (60, 30).
    EXPECT_EQ(view->geometry(), QRect(60, 30, 100, 100));
    // A new rest frame keeps the shift already applied, so (0, 0) shows at (10, -10).
    effect->place(QRect(0, 0, 100, 100));
    EXPECT_EQ(view->geometry(), QRect(10, -10, 100, 100)) << "a new rest keeps the shift";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window.windowHandle(), &leave);
    // Leaving the window drops the shift and puts the view back at its rest frame.
    EXPECT_EQ(view->geometry(), QRect(0, 0, 100, 100));
}

} // namespace
