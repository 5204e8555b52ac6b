/*
 * Draws one line of text that, when wider than the widget, loops sideways, with its ends
 * optionally faded. The position is computed from an elapsed-time clock rather than stored, so a
 * repaint timer of about 30 frames per second only has to trigger updates. restart resets the
 * clock and runs the timer just while the text scrolls and the widget is visible; text, font,
 * duration, resize and show changes call it.
 */
#include "ui/ScrollingLabel.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace ui {

namespace {
constexpr int kGap = 40;          // between the end of the text and its next start
constexpr double kPauseSeconds = 2.0;
} // namespace

ScrollingLabel::ScrollingLabel(QWidget *parent)
    : QWidget(parent)
{
    // Clicks go through to whatever lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    frame_.setInterval(33);
    connect(&frame_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QString ScrollingLabel::text() const
{
    return text_;
}

void ScrollingLabel::setText(const QString &text)
{
    // Skipping equal text keeps a running scroll from starting over.
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text);
    restart();
}

QFont ScrollingLabel::font() const
{
    return font_;
}

void ScrollingLabel::setFont(const QFont &font)
{
    font_ = font;
    restart();
}

QColor ScrollingLabel::textColor() const
{
    return textColor_;
}

void ScrollingLabel::setTextColor(const QColor &color)
{
    textColor_ = color;
    update();
}

Qt::Alignment ScrollingLabel::textAlignment() const
{
    return alignment_;
}

void ScrollingLabel::setTextAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

double ScrollingLabel::scrollDuration() const
{
    return scrollDuration_;
}

void ScrollingLabel::setScrollDuration(double seconds)
{
    scrollDuration_ = seconds;
    restart();
}

double ScrollingLabel::fadeLength() const
{
    return fadeLength_;
}

void ScrollingLabel::setFadeLength(double points)
{
    fadeLength_ = points;
    update();
}

int ScrollingLabel::textWidth() const
{
    return QFontMetrics(font_).horizontalAdvance(text_);
}

bool ScrollingLabel::scrolls() const
{
    return textWidth() > width();
}

void ScrollingLabel::restart()
{
    // Resetting the clock makes each restart begin with the two-second pause.
    clock_.start();
    // Frames only while there is something to move on screen.
    if (scrolls() && isVisible())
        frame_.start();
    else
        frame_.stop();
    update();
}

qreal ScrollingLabel::offset() const
{
    if (!scrolls() || !clock_.isValid() || scrollDuration_ <= 0)
        return 0;
    const double cycle = scrollDuration_ + kPauseSeconds;
    // Worked case: duration 7, so the cycle is 9 s; at 5.5 s, t is 3.5 and the offset is half of
    // the text width plus gap.
    const double t = std::fmod(clock_.elapsed() / 1000.0, cycle) - kPauseSeconds;
    if (t <= 0)
        return 0;
    // At the end of a scroll the offset equals text width plus gap, where the second copy stands
    // at x 0, so the wrap back to 0 shows no jump.
    return (textWidth() + kGap) * t / scrollDuration_;
}

void ScrollingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font_);
    painter.setPen(textColor_);
    if (!scrolls()) {
        // Text that fits uses the chosen alignment, always centred vertically.
        painter.drawText(rect(), static_cast<int>(alignment_ | Qt::AlignVCenter), text_);
        return;
    }
    // The text goes onto a transparent layer at the screen's pixel ratio, so the fade below masks
    // only the text and not what lies behind the widget.
    QImage layer(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(devicePixelRatioF());
    layer.fill(Qt::transparent);
    {
        QPainter text(&layer);
        text.setFont(font_);
        text.setPen(textColor_);
        const qreal x = -offset();
        const QRectF line(x, 0, textWidth(), height());
        text.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text_);
        // A second copy, one gap after the first, fills the space the first leaves as it moves
        // off.
        text.drawText(line.translated(textWidth() + kGap, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
        // Fades are drawn only when both fit; 20-point fades need more than 40 points of width.
        if (fadeLength_ > 0 && width() > 2 * fadeLength_) {
            // The fade as a fraction of the width; 20 points on 200 gives 0.1.
            const qreal fade = fadeLength_ / width();
            QLinearGradient mask(0, 0, width(), 0);
            mask.setColorAt(0, Qt::transparent);
            mask.setColorAt(fade, Qt::black);
            mask.setColorAt(1 - fade, Qt::black);
            mask.setColorAt(1, Qt::transparent);
            // DestinationIn keeps each text pixel scaled by the mask's alpha, clear at the edges
            // and opaque inside.
            text.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            text.fillRect(rect(), mask);
        }
    }
    painter.drawImage(0, 0, layer);
}

void ScrollingLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    restart();
}

void ScrollingLabel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    restart();
}

void ScrollingLabel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    frame_.stop();
}

} // namespace ui
