#pragma once

#include "ui/Image.h"

#include <QAbstractSlider>
#include <QColor>

namespace ui {

// A horizontal slider over a range of seconds (or any real numbers), drawn from its track and thumb
// images when it has them and in its tint colour otherwise. It takes the mouse, the wheel and the
// arrow keys. valueChanged(double) is sent for what the user does, once per step, and once when a
// drag ends rather than on every move of it; setValue() from code sends nothing.
class Slider : public QAbstractSlider {
    Q_OBJECT
public:
    explicit Slider(QWidget *parent = nullptr);

    double minimumValue() const;
    void setMinimumValue(double minimum);
    double maximumValue() const;
    void setMaximumValue(double maximum);
    double doubleValue() const;
    void setDoubleValue(double value);

    void setMinimumTrackImage(const Image &image);
    void setMaximumTrackImage(const Image &image);
    void setThumbImage(const Image &image);
    Image minimumTrackImage() const;
    Image maximumTrackImage() const;
    Image thumbImage() const;
    QColor tintColor() const;
    void setTintColor(const QColor &color);

signals:
    void doubleValueChanged(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static constexpr int kSteps = 1000;

    int stepsAt(int x) const;
    QRect thumbRect() const;
    void userAction(int action);

    double minimum_ = 0.0;
    double maximum_ = 1.0;
    Image minimumTrack_;
    Image maximumTrack_;
    Image thumb_;
    QColor tint_;
    bool dragging_ = false;
};

} // namespace ui
