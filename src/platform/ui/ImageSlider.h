#pragma once

#include "ui/Image.h"
#include "ui/ImageView.h"

#include <QList>
#include <QUrl>
#include <QWidget>

class QTimer;
class QVariantAnimation;

namespace net {
class ImageLoader;
}

namespace ui {

// A row of pictures loaded from their addresses, shown one at a time: it slides on to the next by
// itself, shows the placeholder until a picture has loaded (a picture that cannot load keeps it),
// fills its frame, marks the one shown with page dots, and reports a click (or Enter while it has
// the focus) with the index of the picture shown. The arrow keys move between pictures.
class ImageSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultSlideIntervalMs = 4000;

    // The pictures come through the given loader, which outlives the slider.
    explicit ImageSlider(net::ImageLoader &images, QWidget *parent = nullptr);
    ~ImageSlider() override;

    // Replaces the pictures and starts again at the first.
    void setSlides(const QList<QUrl> &imageURLs);
    int numberOfSlides() const;
    int currentIndex() const;
    void setCurrentIndex(int index, bool animated);
    void showNext(bool animated = true);
    void showPrevious(bool animated = true);

    bool isAutoSliding() const;
    void setAutoSliding(bool sliding);
    int slideIntervalMs() const;
    void setSlideIntervalMs(int milliseconds);

    Image placeholderImage() const;
    void setPlaceholderImage(const Image &image);
    ImageView::ContentMode contentMode() const;
    void setContentMode(ImageView::ContentMode mode);

    // What slide i shows now: its picture once loaded, else the placeholder.
    Image displayedImage(int index) const;
    bool isSlideLoaded(int index) const;

signals:
    void didTapSlide(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Slide;
    void moveTo(int index, int direction, bool animated);
    void restartTimer();
    void paintSlide(QPainter &painter, int index, qreal offset) const;
    void paintPageDots(QPainter &painter) const;

    net::ImageLoader &images_;
    QList<Slide *> slides_;
    int current_ = 0;
    int leaving_ = -1;
    qreal progress_ = 1.0;
    int direction_ = 1;
    bool pressed_ = false;
    bool autoSliding_ = false;
    Image placeholder_;
    ImageView::ContentMode contentMode_ = ImageView::ContentMode::ScaleAspectFill;
    QTimer *timer_;
    QVariantAnimation *animation_;
};

} // namespace ui
