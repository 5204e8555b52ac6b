#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

namespace ui {

// One of a cell's built-in texts (the title or the detail line). The cell draws it; changing a
// property sends changed, on which the cell repaints.
class TableViewCellLabel : public QObject {
    Q_OBJECT
public:
    TableViewCellLabel(QFont font, QColor textColor, QObject *parent = nullptr);

    const QString &text() const { return text_; }
    void setText(const QString &text);
    const QFont &font() const { return font_; }
    void setFont(const QFont &font);
    const QColor &textColor() const { return textColor_; }
    void setTextColor(const QColor &color);
    // Only the horizontal part is used: left, centred or right within the text area.
    Qt::Alignment textAlignment() const { return alignment_; }
    void setTextAlignment(Qt::Alignment alignment);

signals:
    void changed();

private:
    QString text_;
    QFont font_;
    QColor textColor_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

} // namespace ui
