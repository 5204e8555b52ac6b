/*
 * Shows remote pictures one at a time, sliding between them, with page dots and an optional timed
 * advance. setSlides makes one Slide per URL and asks the image loader for each; the placeholder
 * is drawn until a picture arrives. Every move goes through moveTo, which wraps the index, records
 * the leaving slide and the direction, and starts the animation whose progress paintEvent turns
 * into horizontal offsets.
 */
#include "ui/ImageSlider.h"

#include "net/ImageLoader.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

namespace ui {

namespace {
constexpr int transitionMs = 350;
constexpr qreal dotSize = 7;
constexpr qreal dotGap = 9;
} // namespace

// One picture; it is also the image loader's target, so its load ends with it.
struct ImageSlider::Slide : QObject {
    QUrl url;
    Image image;
};

ImageSlider::ImageSlider(net::ImageLoader &images, QWidget *parent)
    : QWidget(parent)
    , images_(images)
    , timer_(new QTimer(this))
    , animation_(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    timer_->setInterval(defaultSlideIntervalMs);
    connect(timer_, &QTimer::timeout, this, [this] { showNext(true); });
    animation_->setDuration(transitionMs);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        progress_ = value.toReal();
        update();
    });
    // Once the slide-in ends, the leaving slide is no longer painted.
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        leaving_ = -1;
        progress_ = 1.0;
        update();
    });
}

ImageSlider::~ImageSlider()
{
    qDeleteAll(slides_);
}

void ImageSlider::setSlides(const QList<QUrl> &imageURLs)
{
    // Stopping first keeps an unfinished transition from painting slides that are about to be
    // deleted.
    animation_->stop();
    qDeleteAll(slides_);
    slides_.clear();
    current_ = 0;
    leaving_ = -1;
    progress_ = 1.0;
    for (const QUrl &url : imageURLs) {
        auto *slide = new Slide;
        slide->url = url;
        slides_.append(slide);
        // The callback only stores the picture and repaints; from then on displayedImage returns
        // it instead of the placeholder.
        images_.load(url, slide, [this, slide](const QImage &image) {
            slide->image = Image(image);
            update();
        });
    }
    restartTimer();
    update();
}

int ImageSlider::numberOfSlides() const
{
    return int(slides_.size());
}

int ImageSlider::currentIndex() const
{
    return current_;
}

void ImageSlider::setCurrentIndex(int index, bool animated)
{
    // The direction comes from the raw index: asking for index 5 with 3 slides, from index 0,
    // slides forward and lands on index 2 after wrapping.
    moveTo(index, index > current_ ? 1 : -1, animated);
}

void ImageSlider::moveTo(int index, int direction, bool animated)
{
    if (slides_.isEmpty())
        return;
    const int count = int(slides_.size());
    // Wraps in both directions: with 3 slides, -1 becomes 2 and 3 becomes 0, which is how showNext
    // and showPrevious loop.
    index = ((index % count) + count) % count;
    if (index == current_)
        return;
    animation_->stop();
    direction_ = direction;
    // Without animation no leaving slide is kept and progress starts at the end, so the next paint
    // shows only the new slide.
    leaving_ = animated ? current_ : -1;
    current_ = index;
    progress_ = animated ? 0.0 : 1.0;
    if (animated)
        animation_->start();
    // Restarting after every move makes the interval count from the latest change, whether it came
    // from the timer, a key or a caller.
    restartTimer();
    update();
}

void ImageSlider::showNext(bool animated)
{
    if (slides_.size() < 2)
        return;
    moveTo(current_ + 1, 1, animated);
}

void ImageSlider::showPrevious(bool animated)
{
    if (slides_.size() < 2)
        return;
    moveTo(current_ - 1, -1, animated);
}

bool ImageSlider::isAutoSliding() const
{
    return autoSliding_;
}

void ImageSlider::setAutoSliding(bool sliding)
{
    autoSliding_ = sliding;
    restartTimer();
}

int ImageSlider::slideIntervalMs() const
{
    return timer_->interval();
}

void ImageSlider::setSlideIntervalMs(int milliseconds)
{
    timer_->setInterval(milliseconds);
}

Image ImageSlider::placeholderImage() const
{
    return placeholder_;
}

void ImageSlider::setPlaceholderImage(const Image &image)
{
    placeholder_ = image;
    update();
}

ImageView::ContentMode ImageSlider::contentMode() const
{
    return contentMode_;
}

void ImageSlider::setContentMode(ImageView::ContentMode mode)
{
    contentMode_ = mode;
    update();
}

Image ImageSlider::displayedImage(int index) const
{
    if (index < 0 || index >= slides_.size())
        return {};
    return isSlideLoaded(index) ? slides_[index]->image : placeholder_;
}

bool ImageSlider::isSlideLoaded(int index) const
{
    return index >= 0 && index < slides_.size() && !slides_[index]->image.isNull();
}

void ImageSlider::restartTimer()
{
    timer_->stop();
    if (autoSliding_ && slides_.size() > 1)
        timer_->start();
}

void ImageSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    if (slides_.isEmpty()) {
        paintSlide(painter, -1, 0);
    } else {
        // travel is how far the new slide still is from its place. With direction 1 and progress 0
        // it is one width to the right, and the leaving slide, one width further left, sits at 0;
        // as progress reaches 1, the new slide reaches 0 and the leaving one reaches minus one
        // width.
        const qreal travel = width() * (1.0 - progress_) * direction_;
        if (leaving_ >= 0)
            paintSlide(painter, leaving_, travel - width() * direction_);
        paintSlide(painter, current_, travel);
        paintPageDots(painter);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void ImageSlider::paintSlide(QPainter &painter, int index, qreal offset) const
{
    const Image image = index < 0 ? placeholder_ : displayedImage(index);
    const QRectF frame = QRectF(rect()).translated(offset, 0);
    if (image.isNull()) {
        painter.fillRect(frame, palette().color(QPalette::Mid));
        return;
    }
    painter.save();
    // Clips to the part of the slide inside the widget, so a content mode that overflows the frame
    // does not draw over the neighbouring slide.
    painter.setClipRect(frame.intersected(QRectF(rect())));
    painter.drawImage(ImageView::imageRect(image.size(), frame, contentMode_), image.image());
    painter.restore();
}

void ImageSlider::paintPageDots(QPainter &painter) const
{
    const int count = int(slides_.size());
    if (count < 2)
        return;
    // Example: 5 slides take 5×7 + 4×9 = 71 pixels, centred, with the dots' bottom 8 pixels above
    // the widget's bottom.
    const qreal total = count * dotSize + (count - 1) * dotGap;
    qreal x = (width() - total) / 2;
    const qreal y = height() - dotSize - 8;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i, x += dotSize + dotGap) {
        painter.setBrush(i == current_ ? QColor(255, 255, 255, 235) : QColor(255, 255, 255, 110));
        painter.drawEllipse(QRectF(x, y, dotSize, dotSize));
    }
}

void ImageSlider::mousePressEvent(QMouseEvent *event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ImageSlider::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap needs a left press and a left release inside the widget, so dragging off before
    // releasing cancels it.
    const bool tapped = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (tapped && !slides_.isEmpty())
        emit didTapSlide(current_);
}

void ImageSlider::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        showPrevious();
        break;
    case Qt::Key_Right:
        showNext();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!slides_.isEmpty())
            emit didTapSlide(current_);
        break;
    default:
        // Other keys go to the base class, so they can still reach the parent.
        QWidget::keyPressEvent(event);
    }
}

} // namespace ui
