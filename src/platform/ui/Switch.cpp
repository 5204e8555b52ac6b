/*
 * Draws an on/off switch at a fixed size as a rounded track and a round knob. It flips on_ from
 * QAbstractButton's clicked signal and sends valueChanged there, while setOn only stores the state
 * and repaints. The on colour is the set tint, or otherwise the stock one from SystemColors.
 */
#include "ui/Switch.h"

#include "ui/SystemColors.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

namespace {

constexpr qreal knobInset = 2;

} // namespace

Switch::Switch(QWidget *parent)
    : QAbstractButton(parent)
{
    setFixedSize(standardWidth, standardHeight);
    // Reached with Tab and turned with Space, as a check box of the desktop.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // clicked fires both for a mouse release over the button and for Space, so either one flips
    // the state.
    connect(this, &QAbstractButton::clicked, this, [this] {
        setOn(!on_);
        emit valueChanged(on_);
    });
}

bool Switch::isOn() const
{
    return on_;
}

void Switch::setOn(bool on, bool animated)
{
    Q_UNUSED(animated);
    on_ = on;
    update();
}

QColor Switch::onTintColor() const
{
    return onTint_.isValid() ? onTint_ : SystemColors::switchOn();
}

void Switch::setOnTintColor(const QColor &color)
{
    onTint_ = color;
    update();
}

QSize Switch::sizeHint() const
{
    return QSize(standardWidth, standardHeight);
}

void Switch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    // The half-pixel inset keeps the outline inside the widget. A radius of half the height makes
    // the ends fully round.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    if (on_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(onTintColor());
    } else {
        painter.setPen(QPen(SystemColors::switchTrack(), 1.5));
        painter.setBrush(Qt::white);
    }
    painter.drawRoundedRect(track, radius, radius);

    // At the standard size the knob is 27 across; its left edge is at 2 when off and at 51 − 2 −
    // 27 = 22 when on.
    const qreal diameter = height() - 2 * knobInset;
    const qreal knobX = on_ ? width() - knobInset - diameter : knobInset;
    const QRectF knob(knobX, knobInset, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knob.translated(0, 1.5));
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0, 0, 0, 25), 0.5));
    painter.drawEllipse(knob);
    if (hasFocus()) {
        // The ring follows the track's outline, inside the switch's fixed size.
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), radius - 1, radius - 1);
    }
}

} // namespace ui
