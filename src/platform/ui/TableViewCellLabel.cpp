#include "ui/TableViewCellLabel.h"

#include <utility>

namespace ui {

TableViewCellLabel::TableViewCellLabel(QFont font, QColor textColor, std::function<void()> changed)
    : font_(std::move(font)), textColor_(std::move(textColor)), changed_(std::move(changed))
{
}

void TableViewCellLabel::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    changed_();
}

void TableViewCellLabel::setFont(const QFont &font)
{
    font_ = font;
    changed_();
}

void TableViewCellLabel::setTextColor(const QColor &color)
{
    textColor_ = color;
    changed_();
}

void TableViewCellLabel::setTextAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    changed_();
}

} // namespace ui
