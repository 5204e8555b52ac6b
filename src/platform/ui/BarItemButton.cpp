/*
 * Draws a bar button without a widget style: an optional glyph at the left edge, then the text in
 * the 17-point system font, bold for Done-style items. sizeHint adds the glyph's width to the
 * text's advance at a fixed 44-point height. paintEvent lays out the same way, so the text begins
 * right where the glyph ends. The whole button is dimmed by painter opacity while disabled or
 * pressed, and a focus ring is drawn over it at full opacity. showItem copies a BarButtonItem's
 * text, glyph, weight and enabled state into these settings.
 */
#include "ui/BarItemButton.h"

#include "ui/BarButtonItem.h"
#include "ui/Font.h"
#include "ui/SystemColors.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace ui {

namespace {

constexpr qreal pressedOpacity = 0.3;
constexpr qreal disabledOpacity = 0.35;
// The square width reserved for the Add and Action glyphs. The back chevron uses its own narrower
// width, plus a gap before any text.
constexpr qreal glyphBox = 22;
constexpr qreal backChevronWidth = 13;
constexpr qreal backChevronGap = 6;

// An open left-pointing chevron 21 points tall, spanning x from 1.5 to 11 inside the 13-point box
// and centred on the box vertically.
void drawBackChevron(QPainter &painter, const QRectF &box)
{
    const qreal midY = box.center().y();
    QPainterPath chevron;
    chevron.moveTo(box.left() + 11, midY - 10.5);
    chevron.lineTo(box.left() + 1.5, midY);
    chevron.lineTo(box.left() + 11, midY + 10.5);
    painter.drawPath(chevron);
}

// A plus sign made of two 18-point strokes crossing at the box's centre.
void drawAdd(QPainter &painter, const QRectF &box)
{
    const QPointF centre = box.center();
    painter.drawLine(QPointF(centre.x() - 9, centre.y()), QPointF(centre.x() + 9, centre.y()));
    painter.drawLine(QPointF(centre.x(), centre.y() - 9), QPointF(centre.x(), centre.y() + 9));
}

// A box open at the top with an arrow rising out of it.
void drawAction(QPainter &painter, const QRectF &box)
{
    const QPointF centre = box.center();
    QPainterPath tray;
    // The tray's top edges stop 4 points either side of the centre, leaving an opening for the
    // arrow's shaft.
    tray.moveTo(centre.x() - 4, centre.y() - 3);
    tray.lineTo(centre.x() - 8, centre.y() - 3);
    tray.lineTo(centre.x() - 8, centre.y() + 10);
    tray.lineTo(centre.x() + 8, centre.y() + 10);
    tray.lineTo(centre.x() + 8, centre.y() - 3);
    tray.lineTo(centre.x() + 4, centre.y() - 3);
    painter.drawPath(tray);
    // The shaft runs from 11 points above the centre down into the tray, and the head's two
    // strokes meet at its top.
    painter.drawLine(QPointF(centre.x(), centre.y() - 11), QPointF(centre.x(), centre.y() + 4));
    QPainterPath head;
    head.moveTo(centre.x() - 4.5, centre.y() - 6.5);
    head.lineTo(centre.x(), centre.y() - 11);
    head.lineTo(centre.x() + 4.5, centre.y() - 6.5);
    painter.drawPath(head);
}

} // namespace

BarItemButton::BarItemButton(QWidget *parent)
    : QAbstractButton(parent)
    , color_(SystemColors::tint())
{
    // A tab stop, as any button of the desktop, but a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

BarItemButton::Glyph BarItemButton::glyph() const
{
    return glyph_;
}

void BarItemButton::setGlyph(Glyph glyph)
{
    glyph_ = glyph;
    // A glyph change alters the width, so the layout is asked to query sizeHint again as well as
    // repaint.
    updateGeometry();
    update();
}

void BarItemButton::setBold(bool bold)
{
    bold_ = bold;
    updateGeometry();
    update();
}

bool BarItemButton::isBold() const
{
    return bold_;
}

QColor BarItemButton::color() const
{
    return color_;
}

void BarItemButton::setColor(const QColor &color)
{
    // Colour does not affect size, so a repaint is enough.
    color_ = color;
    update();
}

void BarItemButton::showItem(const BarButtonItem &item)
{
    // Only Add and Action become glyphs here. Other system kinds show as text from displayedTitle,
    // text items get no glyph, and Back is never set by this method.
    const auto system = item.systemItem();
    Glyph glyph = Glyph::None;
    if (system == BarButtonItem::SystemItem::Add)
        glyph = Glyph::Add;
    else if (system == BarButtonItem::SystemItem::Action)
        glyph = Glyph::Action;
    setGlyph(glyph);
    setText(item.displayedTitle());
    // Bold only for Style::Done, which the Done system kind also gets.
    setBold(item.style() == BarButtonItem::Style::Done);
    setEnabled(item.isEnabled());
}

QFont BarItemButton::textFont() const
{
    return bold_ ? Font::boldSystemFont(17) : Font::systemFont(17);
}

qreal BarItemButton::glyphWidth() const
{
    switch (glyph_) {
    case Glyph::None:
        return 0;
    case Glyph::Back:
        // The gap only separates the chevron from text. With a text the back glyph takes 13 + 6 =
        // 19 points; alone it takes 13.
        return backChevronWidth + (text().isEmpty() ? 0 : backChevronGap);
    case Glyph::Add:
    case Glyph::Action:
        return glyphBox;
    }
    return 0;
}

QSize BarItemButton::sizeHint() const
{
    const qreal textWidth = text().isEmpty() ? 0 : QFontMetricsF(textFont()).horizontalAdvance(text());
    // The height is fixed at 44. The width is rounded up so the fractional text advance is never
    // cut; for example, 19 + 35.4 gives 55.
    return QSize(qCeil(glyphWidth() + textWidth), 44);
}

void BarItemButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled is tested first, so a disabled button never shows the lighter pressed dimming.
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    else if (isDown())
        painter.setOpacity(pressedOpacity);

    // The back chevron uses a thicker 3-point stroke. Round caps and joins soften the stroke ends.
    QPen pen(color_, glyph_ == Glyph::Back ? 3.0 : 2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The glyph box spans the full height at the left edge, which centres each glyph vertically.
    const QRectF glyphRect(0, 0, glyph_ == Glyph::Back ? backChevronWidth : glyphBox, height());
    switch (glyph_) {
    case Glyph::None:
        break;
    case Glyph::Back:
        drawBackChevron(painter, glyphRect);
        break;
    case Glyph::Add:
        drawAdd(painter, glyphRect);
        break;
    case Glyph::Action:
        drawAction(painter, glyphRect);
        break;
    }

    if (!text().isEmpty()) {
        painter.setFont(textFont());
        painter.setPen(color_);
        // The text starts where glyphWidth ends, matching sizeHint. If the button is narrower than
        // its hint, the text is elided on the right.
        const QRectF textRect(glyphWidth(), 0, width() - glyphWidth(), height());
        const QString shown = QFontMetricsF(textFont()).elidedText(text(), Qt::ElideRight, textRect.width());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
    }
    if (hasFocus()) {
        // The ring ignores the dimming opacity, so focus stays plainly visible while the button is
        // pressed.
        painter.setOpacity(1.0);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // Inset 6 points top and bottom, so the ring fits closer to the content than the full
        // 44-point height.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 6, -1, -6), 6, 6);
    }
}

void BarItemButton::keyPressEvent(QKeyEvent *event)
{
    // click() runs the press, release and clicked sequence as a mouse click would. Every other
    // key, Space included, goes to QAbstractButton.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace ui
