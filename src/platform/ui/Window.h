#pragma once

#include "ui/ContainerView.h"
#include "ui/UserInterfaceIdiom.h"

#include <QColor>
#include <QPointer>
#include <QRect>

#include <memory>

class QScrollBar;

namespace ui {

class ViewController;

// The application's one top-level window, the size of the device's screen (320 by 568 points
// for the phone, 768 by 1024 for the pad), showing its root screen's view over its whole area.
// It can be resized freely down to the smallest size its screens are laid out for. It opens within
// the available area of its screen; on a screen smaller than what the screens are laid out for,
// the root keeps that size and the window scrolls over it.
// The root appears when the window is shown and disappears when it is hidden. A root given by
// raw pointer is borrowed; one given as unique_ptr belongs to the window.
class Window : public ContainerView {
    Q_OBJECT
public:
    explicit Window(QWidget *parent = nullptr);
    ~Window() override;

    static QSize screenSize(UserInterfaceIdiom idiom);
    // The smallest window the screens of an idiom are laid out for: the phone layouts need their
    // full width and room for a bar, a few rows and a tab bar; the pad layouts their full width.
    static QSize minimumScreenSize(UserInterfaceIdiom idiom);
    // The screen of the running application's idiom (the phone when there is no application).
    static QRect mainScreenBounds();
    static Window *keyWindow();

    ViewController *rootViewController() const;
    void setRootViewController(ViewController *root);
    void setRootViewController(std::unique_ptr<ViewController> root);

    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);

    // Shows the window, sized and placed within the available area of its screen.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    // The size and place the window takes within the available area of its screen: the idiom's
    // width, and as much of its height as there is room for.
    void fitIntoAvailableScreenArea();
    // The size the root is laid out at: the window's, or the idiom's smallest layout where the
    // window is smaller; the window scrolls over the difference.
    QSize rootLayoutSize() const;
    QScrollBar *verticalScrollBar() const { return verticalBar_; }
    QScrollBar *horizontalScrollBar() const { return horizontalBar_; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // The keyboard's ways back (see BackKeys.h) press the back button of the page in front.
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutRoot();
    bool goBack();
    QSize layoutMinimum() const;

    QPointer<ViewController> root_;
    std::unique_ptr<ViewController> ownedRoot_;
    QColor backgroundColor_;
    QScrollBar *verticalBar_;
    QScrollBar *horizontalBar_;
};

} // namespace ui
