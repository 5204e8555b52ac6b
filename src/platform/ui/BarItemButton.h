#pragma once

#include <QAbstractButton>
#include <QColor>

namespace ui {

class BarButtonItem;

// The drawn button a bar shows for a text item, a system item or its back button: text or a
// small glyph in the bar's tint colour, dimmed while pressed, ringed while it has the keyboard.
class BarItemButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Glyph { None, Back, Add, Action };

    explicit BarItemButton(QWidget *parent = nullptr);

    Glyph glyph() const;
    void setGlyph(Glyph glyph);
    void setBold(bool bold);
    bool isBold() const;
    QColor color() const;
    void setColor(const QColor &color);
    QSize sizeHint() const override;
    // Takes the text, glyph, weight and enabled state of a text or system item; the colour stays
    // the bar's to choose.
    void showItem(const BarButtonItem &item);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Enter presses the button, as Space does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFont textFont() const;
    qreal glyphWidth() const;

    Glyph glyph_ = Glyph::None;
    bool bold_ = false;
    QColor color_;
};

} // namespace ui
