/*
 * Breaks a string into lines with QTextLayout for one fixed width, once at construction, and keeps
 * the layout so that lines and draw reuse it. The height is the sum of the line heights and
 * widestLine the largest natural line width.
 */
#include "ui/WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace ui {

// Newlines are replaced by Unicode line separators, which QTextLayout breaks lines on.
WrappedText::WrappedText(const QString &text, const QFont &font, qreal width, Qt::Alignment alignment)
    : layout_(std::make_unique<QTextLayout>(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), font))
{
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_->setTextOption(option);
    layout_->setCacheEnabled(true);
    layout_->beginLayout();
    // A width of zero or less is raised to 1, so the layout always gets a positive line width.
    const qreal lineWidth = std::max<qreal>(1, width);
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(lineWidth);
        // Each line is stacked directly below the previous one, starting at zero.
        line.setPosition(QPointF(0, height_));
        height_ += line.height();
        widest_ = std::max(widest_, line.naturalTextWidth());
    }
    layout_->endLayout();
    // Empty text is given zero height, whatever height the layout gave its lines.
    if (text.isEmpty())
        height_ = 0;
}

WrappedText::~WrappedText() = default;
WrappedText::WrappedText(WrappedText &&) noexcept = default;
WrappedText &WrappedText::operator=(WrappedText &&) noexcept = default;

qreal WrappedText::singleLineWidth(const QString &text, const QFont &font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

QStringList WrappedText::lines() const
{
    QStringList lines;
    const QString &text = layout_->text();
    for (int index = 0; index < layout_->lineCount(); ++index) {
        const QTextLine line = layout_->lineAt(index);
        // Each entry is the slice of the laid-out text, so a newline shows up as a line separator.
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    return lines;
}

void WrappedText::draw(QPainter &painter, const QPointF &topLeft) const
{
    layout_->draw(&painter, topLeft);
}

} // namespace ui
