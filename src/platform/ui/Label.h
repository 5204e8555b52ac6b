#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace ui {

// A text: font, colour, alignment and a number of lines (0 for as many as the text needs; the
// last line that fits ends in an ellipsis when text is left over), vertically centred in its
// frame over a clear background unless given one.
class Label : public QWidget {
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    explicit Label(const QString &text, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QFont font() const;
    void setFont(const QFont &font);
    QColor textColor() const;
    void setTextColor(const QColor &color);
    // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
    Qt::Alignment textAlignment() const;
    void setTextAlignment(Qt::Alignment alignment);
    int numberOfLines() const;
    void setNumberOfLines(int lines);
    // Invalid (the default) is clear.
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);

    // The size the text needs: on one line, or wrapped at the given width.
    QSize sizeThatFits(int width) const;
    // Resizes the label to its text, keeping its position; a multi-line label wraps at its
    // present width.
    void sizeToFit();
    // The lines as drawn in the present frame.
    QStringList displayedLines() const;

    QSize sizeHint() const override;
    // In a layout, a label of more than one line is as tall as its text wrapped at the width it is
    // given, so nothing is cut short where there is room.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList layoutLines(qreal width, int maxLines) const;

    QString text_;
    QFont font_;
    QColor textColor_ = Qt::black;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    int numberOfLines_ = 1;
    QColor backgroundColor_;
};

} // namespace ui
