#pragma once

#include "ui/Image.h"

#include <QMargins>
#include <QPixmap>
#include <QRect>
#include <QWidget>

class QSequentialAnimationGroup;
class QVariantAnimation;

// The thin activity bar shown under a search bar while a request runs: an image one third of the
// bar's width that first slides from the middle into the right third, then back and forth between
// the right and the left third until stopped.
//
// The sliding image keeps a frame in the middle third and moves by a horizontal translation, so
// where it is drawn is its frame's x plus the translation. Both follow the bar's current width: the
// translation is kept in thirds of the bar.
class FPActivityView : public QWidget {
    Q_OBJECT
public:
    enum class Phase { Stopped, Entering, Sliding };

    // The image is stretched across the sliding bar's width, keeping its cap insets (in points) as they are.
    FPActivityView(const QRect &frame, const ui::Image &activityBar, const QMargins &capInsets,
                   QWidget *parent = nullptr);
    ~FPActivityView() override;

    void start();
    void stop();

    const ui::Image &activityBar() const { return activityBar_; }
    QMargins capInsets() const { return capInsets_; }
    Phase phase() const { return phase_; }
    bool isActivityImageShown() const { return phase_ != Phase::Stopped; }
    // The image's frame before translation: (T, 0, T, h), T being a third of the current width cut
    // to a whole number.
    QRect activityImageFrame() const;
    qreal activityImageTranslation() const;
    // Where the image is drawn now.
    QRectF activityImageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void enterRightThird();
    void slideBetweenOuterThirds();
    void setPosition(const QVariant &value);
    void stopAnimations();

    ui::Image activityBar_;
    QPixmap activityBarPixels_;
    QMargins capInsets_;
    qreal position_ = 0; // the translation in thirds of the bar
    Phase phase_ = Phase::Stopped;
    QVariantAnimation *entering_ = nullptr;
    QSequentialAnimationGroup *sliding_ = nullptr;
};
