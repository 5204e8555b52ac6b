#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QWidget;

namespace ui {

// The depth effect of a view: it shifts by up to `amount` points each way as the pointer moves
// across its window, as a phone's view follows the device's tilt (the pointer at the window's
// left edge is the phone tilted fully left). Whoever lays the view out gives its resting frame
// through place(); the effect keeps the shift on top of it. Lives as long as its view.
class MotionEffect : public QObject {
    Q_OBJECT
public:
    // Adds the effect to the view (the phone platform's addParallaxEffect).
    static MotionEffect *addParallaxEffect(QWidget *view, double amount);

    double amount() const;
    // Lays the view out at rest; the present shift is kept.
    void place(const QRect &frame);
    QPoint shift() const;
    // The shift for a pointer at `position` in a window of `size`: from -amount at the left/top
    // edge to +amount at the right/bottom one.
    QPoint shiftFor(const QPoint &position, const QSize &size) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MotionEffect(QWidget *view, double amount);
    void watchWindow();
    void apply();

    QWidget *view_;
    double amount_;
    QRect rest_;
    QPoint shift_;
};

} // namespace ui
