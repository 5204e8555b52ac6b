#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <vector>

class QVariantAnimation;

namespace ui {

// The part that alerts and action sheets share: a layer over the whole window that dims it, holds the
// dialog's panel, fades in and out, and turns clicks and keys into button indexes. Nothing here
// blocks: presenting returns at once and a pressed button is reported through buttonClicked.
//
// Keys: while the dialog is the newest one on screen, it takes the keys of its whole window,
// wherever the focus is: Escape asks to dismiss, Tab and the arrow keys move the focus ring between
// the buttons (it never leaves the dialog), Enter and Space press the button the ring is on. The
// ring starts on the default button and is always drawn.
class DialogOverlay : public QWidget {
    Q_OBJECT

public:
    enum class Role { Normal, Cancel, Destructive };
    struct Button {
        QString title;
        Role role = Role::Normal;
        QRectF rect; // set by layoutPanel, in overlay coordinates
        QFont font;  // set by layoutPanel
    };
    // A text the dialog draws, in the box it is drawn in (overlay coordinates), wrapped to the box's
    // width; the box is as tall as the wrapped text, unless a message scrolls inside it.
    struct Text {
        QString text;
        QFont font;
        QRectF box;
    };

    // Without a host the dialog gets a small window of its own.
    DialogOverlay(QWidget *host, std::vector<Button> buttons);
    // The window a dialog covers: the given view's window, else the active window, else the first
    // visible one; null when no window is shown.
    static QWidget *hostFor(QWidget *view);
    // Whether a dialog is on screen over the window (and not already fading out).
    static bool isShowingIn(const QWidget &window);
    ~DialogOverlay() override;

    void present();
    // Fades out, then deletes itself.
    void dismiss();
    const std::vector<Button> &buttons() const { return buttons_; }
    // The button the ring starts on: the first ordinary one, else the cancel button, else the first.
    int defaultButton() const;
    // The button the focus ring is on.
    int focusedButton() const { return focused_; }
    // What had the keyboard before the dialog came, which gets it back when the dialog goes.
    QWidget *focusBefore() const { return focusBefore_; }
    // The panel and every text drawn on it: title, message and button titles.
    QRectF panel() const { return panel_; }
    QList<Text> texts() const;

signals:
    void buttonClicked(int index);
    void dismissRequested(); // Escape, or a click beside the panel

protected:
    // Places the panel and the buttons for the given overlay size.
    virtual void layoutPanel(const QSize &size) = 0;
    virtual void paintPanel(QPainter &painter) = 0;
    // How far the dialog has appeared, 0 to 1.
    qreal appearance() const { return appearance_; }
    int hoveredButton() const { return hovered_; }
    int pressedButton() const { return pressed_; }
    // Draws the focus ring inside a button's rectangle; panels call it for the focused button.
    static void paintFocusRing(QPainter &painter, const QRectF &rect, qreal radius);
    // The shade over a pressed or hovered button; invalid for a button in neither state.
    QColor buttonShade(int index) const;
    // The title and message the panel draws (the buttons' titles are the overlay's own).
    virtual QList<Text> panelTexts() const = 0;
    // The inset of the buttons' titles from the sides of their buttons.
    virtual qreal buttonTitleInset() const = 0;
    // How tall a button must be for its title, wrapped to the button's width, with a margin
    // above and below, but never lower than the given height.
    qreal buttonHeightFor(const QString &title, const QFont &font, qreal width, qreal lowest) const;
    // Whether a title fits on one line in a button of the given width.
    bool fitsOnOneLine(const QString &title, const QFont &font, qreal width) const;
    // Draws a button's title in its font, wrapped between the insets and centred, in the painter's
    // pen, and the focus ring on it when it is the focused one.
    void paintButtonTitle(QPainter &painter, int index, qreal ringRadius) const;

    // The look alerts and action sheets share.
    static constexpr qreal cornerRadius = 13;
    static QFont pixelFont(int pixels, bool bold);
    static QColor panelColor() { return {247, 247, 247}; }
    static QColor lineColor() { return {0, 0, 0, 40}; }
    static QColor tintColor() { return {0, 122, 255}; }
    std::vector<Button> &mutableButtons() { return buttons_; }
    QRectF panelRect() const { return panel_; }
    void setPanelRect(const QRectF &rect) { panel_ = rect; }

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int buttonAt(const QPointF &point) const;
    // Acts on a key of the dialog's window; false for keys the dialog leaves alone.
    bool handleKey(const QKeyEvent &event);
    bool isKeyOfThisDialog(QObject *receiver) const;
    void moveFocus(int step);
    void animateTo(qreal target, int durationMs);
    // Gives the keyboard back to what had it before the dialog came.
    void returnFocus();

    std::vector<Button> buttons_;
    QRectF panel_;
    qreal appearance_ = 0;
    int hovered_ = -1;
    int pressed_ = -1;
    int focused_ = -1;
    bool pressedOutside_ = false;
    bool standalone_;
    bool dismissing_ = false;
    QVariantAnimation *animation_ = nullptr;
    QPointer<QWidget> focusBefore_;
};

} // namespace ui
