/*
 * Draws a table row itself: background, press and selection highlight, an optional image, one or
 * two elided text lines, a built-in accessory glyph and hairline separators, all from fixed pixel
 * metrics and without child label widgets. The text labels and image view only signal changes, and
 * each change repaints the cell. A custom accessory view replaces the glyph and is placed by
 * layoutSubviews, which also narrows contentView so it ends before the accessory. Mouse presses
 * drive the highlight, and releases report taps back to the table the cell belongs to, split into
 * row taps and detail-button taps. Wheel and context-menu events are handed to that table too.
 */
#include "ui/TableViewCell.h"

#include "ui/TableView.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QWheelEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace ui {

namespace {

// Inset on both sides: the text starts this far from the left edge and the accessory ends this far
// from the right edge.
constexpr int margin = 15;
constexpr int accessoryGap = 8;
constexpr int detailButtonSide = 22;
constexpr int chevronWidth = 8;
constexpr int chevronHeight = 13;
constexpr int deselectFadeMs = 300;
// Painted over the whole cell with its alpha scaled by highlightOpacity_, so a fade blends it out
// smoothly.
const QColor highlightColor(217, 217, 217);
const QColor chevronColor(199, 199, 204);
const QColor tintColor(0, 122, 255);

// Sizes are set in pixels, so text heights match the cell's pixel-based layout whatever the
// screen's point size.
QFont pixelFont(int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

} // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent),
      style_(style),
      reuseIdentifier_(reuseIdentifier),
      textLabel_(pixelFont(17), Qt::black),
      detailTextLabel_(pixelFont(12), QColor(110, 110, 115)),
      contentView_(new QWidget(this))
{
    // qOverload picks the no-argument update() from QWidget's overloads; label and image changes
    // only repaint, since paintEvent reads their current values.
    for (TableViewCellLabel *label : {&textLabel_, &detailTextLabel_})
        connect(label, &TableViewCellLabel::changed, this, qOverload<>(&QWidget::update));
    connect(&imageView_, &TableViewCellImageView::changed, this, qOverload<>(&QWidget::update));
    contentView_->setObjectName(QStringLiteral("contentView"));
    // The background is filled only when backgroundColor_ has alpha, so a transparent cell shows
    // what lies behind it.
    setAttribute(Qt::WA_NoSystemBackground);
    resize(320, 44);
}

TableViewCell::~TableViewCell() = default;

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    accessoryType_ = type;
    layoutSubviews();
    update();
}

// The cell owns its accessory view: the previous one is deleted, and the new one is reparented and
// shown.
void TableViewCell::setAccessoryView(QWidget *view)
{
    if (view == accessoryView_)
        return;
    delete accessoryView_.data();
    accessoryView_ = view;
    if (view) {
        view->setParent(this);
        // A view never sized explicitly takes its sizeHint, because accessoryRect reads its width
        // and height.
        if (view->size().isEmpty() || !view->testAttribute(Qt::WA_Resized))
            view->resize(view->sizeHint());
        view->show();
    }
    layoutSubviews();
    update();
}

void TableViewCell::setBackgroundColor(const QColor &color)
{
    backgroundColor_ = color;
    update();
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style)
{
    selectionStyle_ = style;
    update();
}

// Any running fade is stopped first, so the latest call wins. Only an animated deselect from a
// visible highlight fades; every other case jumps straight to 1 or 0.
void TableViewCell::setSelected(bool selected, bool animated)
{
    selected_ = selected;
    if (fade_) {
        fade_->stop();
        fade_->deleteLater();
        fade_ = nullptr;
    }
    if (selected || !animated || highlightOpacity_ == 0) {
        setHighlightOpacity(selected ? 1 : 0);
        return;
    }
    fade_ = new QVariantAnimation(this);
    fade_->setStartValue(highlightOpacity_);
    fade_->setEndValue(0.0);
    fade_->setDuration(deselectFadeMs);
    connect(fade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setHighlightOpacity(value.toReal()); });
    // The animation is emitting this signal, so it is released with deleteLater instead of being
    // deleted here.
    connect(fade_, &QVariantAnimation::finished, this, [this] {
        setHighlightOpacity(0);
        fade_->deleteLater();
        fade_ = nullptr;
    });
    fade_->start();
}

// Clears a press left over from before the cell went off screen, along with its selection and
// highlight, so a dequeued cell starts plain.
void TableViewCell::prepareForReuse()
{
    pressed_ = false;
    setSelected(false);
}

void TableViewCell::setSeparators(const Separators &separators)
{
    separators_ = separators;
    update();
}

void TableViewCell::setHighlightOpacity(qreal opacity)
{
    highlightOpacity_ = opacity;
    update();
}

// Right-aligned inside the margin and centred vertically; None with no custom view gives a null
// rect. Example: DetailDisclosureButton is 22+12+8 = 42 wide, so in a 320x44 cell it is at x 263,
// y 11, size 42x22.
QRect TableViewCell::accessoryRect() const
{
    int width = 0;
    int height = 0;
    if (accessoryView_) {
        width = accessoryView_->width();
        height = accessoryView_->height();
    } else {
        switch (accessoryType_) {
        case TableViewCellAccessoryType::None:
            return {};
        case TableViewCellAccessoryType::DisclosureIndicator:
            width = chevronWidth;
            height = chevronHeight;
            break;
        case TableViewCellAccessoryType::Checkmark:
            width = 14;
            height = 11;
            break;
        case TableViewCellAccessoryType::DetailButton:
            width = height = detailButtonSide;
            break;
        case TableViewCellAccessoryType::DetailDisclosureButton:
            width = detailButtonSide + 12 + chevronWidth;
            height = detailButtonSide;
            break;
        }
    }
    return QRect(this->width() - margin - width, (this->height() - height) / 2, width, height);
}

// Only the round button is covered, not the chevron. With the example above this is x 255 to 293
// at full height, while the chevron starts at 297, so a tap on the chevron counts as a row tap.
QRect TableViewCell::detailButtonRect() const
{
    if (accessoryView_ || (accessoryType_ != TableViewCellAccessoryType::DetailButton &&
                           accessoryType_ != TableViewCellAccessoryType::DetailDisclosureButton))
        return {};
    const QRect glyph = accessoryRect();
    // A generous target: the whole height of the row around the button.
    return QRect(glyph.left() - accessoryGap, 0, detailButtonSide + 2 * accessoryGap, height());
}

// Leaves 4 px above and below the image; a cell shorter than 8 px gets side 0.
int TableViewCell::imageSide() const
{
    return std::max(0, height() - 8);
}

void TableViewCell::layoutSubviews()
{
    const QRect accessory = accessoryRect();
    // contentView stops accessoryGap short of the accessory, or spans the full width when there is
    // none.
    const int contentRight = accessory.isNull() ? width() : accessory.left() - accessoryGap;
    contentView_->setGeometry(0, 0, std::max(0, contentRight), height());
    if (accessoryView_)
        accessoryView_->move(accessory.topLeft());
}

void TableViewCell::resizeEvent(QResizeEvent *)
{
    layoutSubviews();
}

void TableViewCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (backgroundColor_.alpha() > 0)
        painter.fillRect(rect(), backgroundColor_);
    if (selectionStyle_ != TableViewCellSelectionStyle::None && highlightOpacity_ > 0) {
        QColor highlight = highlightColor;
        highlight.setAlphaF(static_cast<float>(highlightOpacity_));
        painter.fillRect(rect(), highlight);
    }

    // With an image, the text moves right past margin + image width + margin.
    int textLeft = margin;
    if (imageView_.hasImage()) {
        const QPixmap &pixmap = imageView_.pixmapForSide(imageSide(), devicePixelRatioF());
        const QSizeF size = pixmap.deviceIndependentSize();
        painter.drawPixmap(QPointF(margin, (height() - size.height()) / 2), pixmap);
        textLeft = margin + static_cast<int>(size.width()) + margin;
    }
    const QRect accessory = accessoryRect();
    const int textRight = accessory.isNull() ? width() - margin : accessory.left() - accessoryGap;
    paintTexts(painter, QRect(textLeft, 0, std::max(0, textRight - textLeft), height()));
    paintAccessory(painter);

    // Antialiasing is off so the separators stay sharp. They are one device pixel thick, for
    // example 0.5 logical px at a ratio of 2.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const qreal line = 1.0 / devicePixelRatioF();
    if (separators_.top)
        painter.fillRect(QRectF(0, 0, width(), line), separators_.color);
    // The bottom separator starts bottomInset from the left, so it can be indented.
    if (separators_.bottom)
        painter.fillRect(QRectF(separators_.bottomInset, height() - line, width() - separators_.bottomInset, line),
                         separators_.color);
}

void TableViewCell::paintTexts(QPainter &painter, const QRect &area) const
{
    // The detail line is drawn only in the Subtitle style and only when it has text; any other
    // style shows just the title.
    const bool subtitle = style_ == TableViewCellStyle::Subtitle && !detailTextLabel_.text().isEmpty();
    const QFontMetrics titleMetrics(textLabel_.font());
    const QFontMetrics detailMetrics(detailTextLabel_.font());
    const int titleHeight = titleMetrics.height();
    const int blockHeight = subtitle ? titleHeight + 2 + detailMetrics.height() : titleHeight;
    // The one- or two-line block is centred. For example, a 20 px title and a 15 px detail line
    // give a block of 37, so with a 44 px area the title starts at (44-37)/2 = 3.
    int top = (area.height() - blockHeight) / 2;

    painter.setFont(textLabel_.font());
    painter.setPen(textLabel_.textColor());
    const QRect titleRect(area.left(), top, area.width(), titleHeight);
    painter.drawText(titleRect, textLabel_.textAlignment() | Qt::AlignVCenter,
                     titleMetrics.elidedText(textLabel_.text(), Qt::ElideRight, area.width()));
    if (!subtitle)
        return;
    top += titleHeight + 2;
    painter.setFont(detailTextLabel_.font());
    painter.setPen(detailTextLabel_.textColor());
    const QRect detailRect(area.left(), top, area.width(), detailMetrics.height());
    painter.drawText(detailRect, detailTextLabel_.textAlignment() | Qt::AlignVCenter,
                     detailMetrics.elidedText(detailTextLabel_.text(), Qt::ElideRight, area.width()));
}

void TableViewCell::paintAccessory(QPainter &painter) const
{
    // A custom accessory view paints itself.
    if (accessoryView_ || accessoryType_ == TableViewCellAccessoryType::None)
        return;
    const QRect box = accessoryRect();
    const auto drawChevron = [&painter](const QRectF &frame) {
        QPen pen(chevronColor, 2.0);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        // An open arrow pointing right, inset 1 px from the frame: upper left, right middle, lower
        // left.
        const QPointF points[] = {{frame.left() + 1, frame.top() + 1},
                                  {frame.right() - 1, frame.center().y()},
                                  {frame.left() + 1, frame.bottom() - 1}};
        painter.drawPolyline(points, 3);
    };
    const auto drawDetailButton = [&painter](const QRectF &frame) {
        painter.setPen(QPen(tintColor, 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(frame.adjusted(0.6, 0.6, -0.6, -0.6));
        QFont font;
        font.setPixelSize(15);
        font.setBold(true);
        font.setFamily(QStringLiteral("serif"));
        painter.setFont(font);
        painter.drawText(frame, Qt::AlignCenter, QStringLiteral("i"));
    };

    switch (accessoryType_) {
    case TableViewCellAccessoryType::None:
        break;
    case TableViewCellAccessoryType::DisclosureIndicator:
        drawChevron(box);
        break;
    case TableViewCellAccessoryType::Checkmark: {
        QPen pen(tintColor, 2.2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        const QPointF points[] = {{box.left() + 1.0, box.center().y() + 0.5},
                                  {box.left() + 5.0, box.bottom() - 0.5},
                                  {box.right() - 0.5, box.top() + 0.5}};
        painter.drawPolyline(points, 3);
        break;
    }
    case TableViewCellAccessoryType::DetailButton:
        drawDetailButton(box);
        break;
    case TableViewCellAccessoryType::DetailDisclosureButton:
        // The button fills the left 22 px of the box and the chevron fills its right end, with the
        // 12 px gap between them.
        drawDetailButton(QRectF(box.left(), box.top(), detailButtonSide, detailButtonSide));
        drawChevron(QRectF(box.right() - chevronWidth + 1, box.center().y() - chevronHeight / 2.0, chevronWidth,
                           chevronHeight));
        break;
    }
}

void TableViewCell::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are ignored, so the event passes on to the parent widgets.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
    // No highlight when selection is off, when the row is already shown selected, or when the
    // press is on the detail button, which reports its own tap.
    if (table_ && table_->allowsSelection() && !selected_ && !detailButtonRect().contains(event->position().toPoint()))
        setHighlightOpacity(1);
    // Focus goes to the table so that its key handling acts after a click.
    if (table_)
        table_->setFocus(Qt::MouseFocusReason);
}

void TableViewCell::mouseMoveEvent(QMouseEvent *event)
{
    // While the press lasts, the highlight follows whether the pointer is still inside the cell; a
    // selected row keeps its full highlight.
    if (!pressed_ || selected_)
        return;
    setHighlightOpacity(rect().contains(event->position().toPoint()) && table_ && table_->allowsSelection() ? 1 : 0);
}

void TableViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (!pressed_ || event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    const QPoint position = event->position().toPoint();
    // The press highlight is dropped here; if the tap then selects the row, the selected state
    // paints it again.
    if (!selected_)
        setHighlightOpacity(0);
    // Releasing outside the cell cancels the tap.
    if (!rect().contains(position) || !table_)
        return;
    if (detailButtonRect().contains(position))
        table_->cellAccessoryTapped(this);
    else
        table_->cellTapped(this);
}

void TableViewCell::wheelEvent(QWheelEvent *event)
{
    // The wheel scrolls the table the cell is in, wherever the pointer rests.
    if (table_)
        QCoreApplication::sendEvent(table_->viewport(), event);
    else
        event->ignore();
}

void TableViewCell::contextMenuEvent(QContextMenuEvent *event)
{
    // The table builds the menu for this cell's row, shown at the pointer's global position.
    if (table_)
        table_->cellContextMenuRequested(this, event->globalPos());
}

} // namespace ui
