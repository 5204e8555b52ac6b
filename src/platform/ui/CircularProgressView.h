#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace ui {

// A ring that fills clockwise from the top with a fraction from 0 to 1; it fills the largest
// square that fits its frame.
class CircularProgressView : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgressView(QWidget *parent = nullptr);
    ~CircularProgressView() override;

    double progress() const { return progress_; }
    // Values outside 0 to 1 (and NaN) are brought inside. Animated, the ring moves to the value
    // over a short time; progress() answers the target at once.
    void setProgress(double progress, bool animated = false);

    QColor trackTintColor() const { return trackTint_; }
    void setTrackTintColor(const QColor &color);
    QColor progressTintColor() const { return progressTint_; }
    void setProgressTintColor(const QColor &color);

    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double progress_ = 0;
    double shown_ = 0;
    QColor trackTint_{0, 0, 0, 40};
    QColor progressTint_{0, 122, 255};
    QVariantAnimation *animation_ = nullptr;
};

} // namespace ui
