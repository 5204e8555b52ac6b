#pragma once

#include "ui/ControlState.h"
#include "ui/Image.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMap>

namespace ui {

// A button with an image, a background image, a title and a title colour per state. A custom
// button draws its images as they are; a system button draws its image as a shape in its tint
// colour and its title in the tint. touchDown comes when a press starts, touchUpInside when it
// ends over the button.
class Button : public QAbstractButton {
    Q_OBJECT
public:
    enum class Type { Custom = 0, System = 1 };

    explicit Button(Type type = Type::Custom, QWidget *parent = nullptr);

    Type buttonType() const;

    // The value set for exactly that state (null or empty when none).
    void setImage(const Image &image, ControlState state = ControlState::Normal);
    Image image(ControlState state) const;
    void setBackgroundImage(const Image &image, ControlState state = ControlState::Normal);
    Image backgroundImage(ControlState state) const;
    void setTitle(const QString &title, ControlState state = ControlState::Normal);
    QString title(ControlState state) const;
    void setTitleColor(const QColor &color, ControlState state = ControlState::Normal);
    QColor titleColor(ControlState state) const;

    // What the button shows in its present state, after falling back to Normal.
    ControlState state() const;
    Image currentImage() const;
    Image currentBackgroundImage() const;
    QString currentTitle() const;
    QColor currentTitleColor() const;

    QFont titleFont() const;
    void setTitleFont(const QFont &font);
    // Invalid means the stock tint.
    QColor tintColor() const;
    void setTintColor(const QColor &color);
    bool isSelected() const;
    void setSelected(bool selected);
    // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
    Qt::Alignment contentHorizontalAlignment() const;
    void setContentHorizontalAlignment(Qt::Alignment alignment);
    // Draws the focus ring as if the button had the focus: for a container that keeps the focus
    // itself and moves it among its buttons with the arrow keys.
    bool showsFocusRing() const;
    void setShowsFocusRing(bool shows);
    bool showsTouchWhenHighlighted() const;
    void setShowsTouchWhenHighlighted(bool shows);

    // The layer: a background colour and a border drawn along the edge, both rounded by the corner
    // radius, which also clips the background image. Invalid colours draw nothing.
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);
    qreal borderWidth() const;
    QColor borderColor() const;
    void setBorder(qreal width, const QColor &color);
    qreal cornerRadius() const;
    void setCornerRadius(qreal radius);

    QSize sizeHint() const override;

signals:
    void touchDown();
    void touchUpInside();

protected:
    void paintEvent(QPaintEvent *event) override;
    // A button that takes the focus is pressed by Enter as by the space bar.
    void keyPressEvent(QKeyEvent *event) override;

private:
    template <typename Value>
    Value lookup(const QMap<ControlState, Value> &values) const;
    QImage renderedImage(const Image &image, bool hasOwnStateValue) const;
    QColor effectiveTint() const;

    Type type_;
    QMap<ControlState, Image> images_;
    QMap<ControlState, Image> backgroundImages_;
    QMap<ControlState, QString> titles_;
    QMap<ControlState, QColor> titleColors_;
    QFont titleFont_;
    QColor tintColor_;
    bool selected_ = false;
    Qt::Alignment contentAlignment_ = Qt::AlignHCenter;
    bool showsTouch_ = false;
    bool showsFocusRing_ = false;
    QColor backgroundColor_;
    qreal borderWidth_ = 0;
    QColor borderColor_;
    qreal cornerRadius_ = 0;
};

} // namespace ui
