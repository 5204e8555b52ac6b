#pragma once

#include <QAbstractButton>
#include <QColor>

namespace ui {

// An on/off switch of the phone's fixed size (51 by 31 points): a rounded track, filled with the
// on tint while on, and a white knob at the side of the state. A tap, or Space while it has the
// keyboard, flips it and sends valueChanged; setting it in code sends nothing.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int standardWidth = 51;
    static constexpr int standardHeight = 31;

    explicit Switch(QWidget *parent = nullptr);

    bool isOn() const;
    void setOn(bool on, bool animated = false);
    // Invalid means the stock green.
    QColor onTintColor() const;
    void setOnTintColor(const QColor &color);

    QSize sizeHint() const override;

signals:
    void valueChanged(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool on_ = false;
    QColor onTint_;
};

} // namespace ui
