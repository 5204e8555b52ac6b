/*
 * Stores a cell label's text, font, colour and alignment, and emits changed after each setter.
 * Only setText skips an unchanged value.
 */
#include "ui/TableViewCellLabel.h"

#include <utility>

namespace ui {

TableViewCellLabel::TableViewCellLabel(QFont font, QColor textColor, QObject *parent)
    : QObject(parent), font_(std::move(font)), textColor_(std::move(textColor))
{
}

void TableViewCellLabel::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    emit changed();
}

void TableViewCellLabel::setFont(const QFont &font)
{
    font_ = font;
    emit changed();
}

void TableViewCellLabel::setTextColor(const QColor &color)
{
    textColor_ = color;
    emit changed();
}

void TableViewCellLabel::setTextAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped, so AlignRight | AlignVCenter is stored as AlignRight.
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    emit changed();
}

} // namespace ui
