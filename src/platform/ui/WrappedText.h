#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;
class QPointF;
class QTextLayout;

namespace ui {

// A text laid out in lines for one width: broken between words, and inside a word only where the
// word alone is wider than the line (a web address, a file path), so nothing is ever cut short.
class WrappedText {
public:
    WrappedText(const QString &text, const QFont &font, qreal width, Qt::Alignment alignment = Qt::AlignHCenter);
    ~WrappedText();
    WrappedText(WrappedText &&) noexcept;
    WrappedText &operator=(WrappedText &&) noexcept;

    // The width of the text on one line, with no wrapping.
    static qreal singleLineWidth(const QString &text, const QFont &font);

    qreal height() const { return height_; }
    qreal widestLine() const { return widest_; }
    QStringList lines() const;
    // Draws the lines from the top left corner of a box of the given width.
    void draw(QPainter &painter, const QPointF &topLeft) const;

private:
    std::unique_ptr<QTextLayout> layout_;
    qreal height_ = 0;
    qreal widest_ = 0;
};

} // namespace ui
