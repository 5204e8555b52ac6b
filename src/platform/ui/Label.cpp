/*
 * Draws a text with wrapping and a line limit. layoutLines breaks the text into lines,
 * sizeThatFits measures those lines for layouts and sizeToFit, and displayedLines picks how many
 * lines fit the present height before paintEvent draws them. Setters that change the text's size
 * call updateGeometry so layouts ask again, while colour and alignment setters only repaint.
 */
#include "ui/Label.h"

#include "ui/Font.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace ui {

namespace {

// Wide enough for any one line, small enough for the text layout's fixed-point widths.
constexpr qreal unboundedWidth = 1e6;

} // namespace

Label::Label(QWidget *parent)
    : QWidget(parent)
    , font_(Font::systemFont(17))
{
    // The label ignores the mouse, so presses reach whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

Label::Label(const QString &text, QWidget *parent)
    : Label(parent)
{
    text_ = text;
}

QString Label::text() const
{
    return text_;
}

void Label::setText(const QString &text)
{
    text_ = text;
    updateGeometry();
    update();
}

QFont Label::font() const
{
    return font_;
}

void Label::setFont(const QFont &font)
{
    font_ = font;
    updateGeometry();
    update();
}

QColor Label::textColor() const
{
    return textColor_;
}

void Label::setTextColor(const QColor &color)
{
    textColor_ = color;
    update();
}

Qt::Alignment Label::textAlignment() const
{
    return alignment_;
}

void Label::setTextAlignment(Qt::Alignment alignment)
{
    // Only the horizontal flags are kept; paintEvent adds vertical centring itself.
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

int Label::numberOfLines() const
{
    return numberOfLines_;
}

void Label::setNumberOfLines(int lines)
{
    // Negative counts become 0, which means no limit.
    numberOfLines_ = qMax(0, lines);
    updateGeometry();
    update();
}

QColor Label::backgroundColor() const
{
    return backgroundColor_;
}

void Label::setBackgroundColor(const QColor &color)
{
    backgroundColor_ = color;
    update();
}

QStringList Label::layoutLines(qreal width, int maxLines) const
{
    QStringList lines;
    const QFontMetricsF metrics(font_);
    // Each newline starts a paragraph laid out on its own, so an explicit break always begins a
    // new line.
    const QStringList paragraphs = text_.split(QLatin1Char('\n'));
    const bool limited = maxLines > 0;
    for (qsizetype index = 0; index < paragraphs.size(); ++index) {
        const QString &paragraph = paragraphs.at(index);
        QTextLayout layout(paragraph, font_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // With maxLines 3, the line created when two are already listed is the last one
            // allowed: it takes everything from its start, with later paragraphs joined by spaces,
            // elided to the width.
            if (limited && lines.size() == maxLines - 1) {
                // The last line allowed takes the rest of the text, cut short with an ellipsis.
                QString rest = paragraph.mid(line.textStart());
                for (qsizetype later = index + 1; later < paragraphs.size(); ++later)
                    rest += QLatin1Char(' ') + paragraphs.at(later);
                lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
                layout.endLayout();
                return lines;
            }
            // Spaces at the wrap point are trimmed so they don't widen the line.
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines.append(QString());
    }
    return lines;
}

QSize Label::sizeThatFits(int width) const
{
    if (text_.isEmpty())
        return QSize(0, 0);
    const QFontMetricsF metrics(font_);
    // Without wrapping, a one-line label measures its whole text on a single line, and any other
    // label gives each paragraph one line; sizeHint passes 0 and so gets that unwrapped size.
    const qreal wrapWidth = (numberOfLines_ == 1 || width <= 0) ? unboundedWidth : width;
    const QStringList lines = layoutLines(wrapWidth, numberOfLines_);
    qreal widest = 0;
    for (const QString &line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    // The height is the line height times the number of lines, and both sizes are rounded up to
    // whole pixels.
    return QSize(qCeil(widest), qCeil(metrics.height() * lines.size()));
}

void Label::sizeToFit()
{
    resize(sizeThatFits(numberOfLines_ == 1 ? 0 : width()));
}

QStringList Label::displayedLines() const
{
    const QFontMetricsF metrics(font_);
    // The lines that fit the height, at least 1: a 50-pixel-tall label with 20-pixel lines fits 2,
    // and a limit of 0 takes as many as fit.
    const int fitting = qMax(1, int(height() / metrics.height()));
    const int maxLines = numberOfLines_ == 0 ? fitting : qMin(numberOfLines_, fitting);
    // A single line joins the paragraphs with spaces and elides the whole text to the width, with
    // no wrapping.
    if (maxLines == 1)
        return {metrics.elidedText(QString(text_).replace(QLatin1Char('\n'), QLatin1Char(' ')), Qt::ElideRight, width())};
    return layoutLines(width(), maxLines);
}

QSize Label::sizeHint() const
{
    return sizeThatFits(0);
}

bool Label::hasHeightForWidth() const
{
    return numberOfLines_ != 1;
}

int Label::heightForWidth(int width) const
{
    return sizeThatFits(width).height();
}

void Label::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (backgroundColor_.isValid())
        painter.fillRect(rect(), backgroundColor_);
    if (text_.isEmpty())
        return;
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    painter.setPen(textColor_);
    const QFontMetricsF metrics(font_);
    const QStringList lines = displayedLines();
    // The block of lines is centred vertically; in a label shorter than one line, y starts above
    // 0.
    qreal y = (height() - metrics.height() * lines.size()) / 2;
    for (const QString &line : lines) {
        painter.drawText(QRectF(0, y, width(), metrics.height()), alignment_ | Qt::AlignVCenter, line);
        y += metrics.height();
    }
}

} // namespace ui
