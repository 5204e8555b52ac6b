#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

namespace ui {

// One of a cell's built-in texts (the title or the detail line). The cell draws it; changing a
// property repaints the cell.
class TableViewCellLabel {
public:
    TableViewCellLabel(QFont font, QColor textColor, std::function<void()> changed);

    const QString &text() const { return text_; }
    void setText(const QString &text);
    const QFont &font() const { return font_; }
    void setFont(const QFont &font);
    const QColor &textColor() const { return textColor_; }
    void setTextColor(const QColor &color);
    // Only the horizontal part is used: left, centred or right within the text area.
    Qt::Alignment textAlignment() const { return alignment_; }
    void setTextAlignment(Qt::Alignment alignment);

private:
    QString text_;
    QFont font_;
    QColor textColor_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    std::function<void()> changed_;
};

} // namespace ui
