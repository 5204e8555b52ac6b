#pragma once

#include "ui/DelegatePointer.h"
#include "ui/SideMenuContainerDelegate.h"
#include "ui/ContainerController.h"

#include <QColor>
#include <QImage>
#include <QKeySequence>
#include <QPointer>

#include <memory>

class QVariantAnimation;

namespace ui {

class ContainerView;

enum class SideMenuBlurStyle { Light, Dark };

// Holds a content screen and a menu screen. The menu slides in from the left over a blurred
// picture of the content, in a light or dark frosting that a tint colour can replace. Screens given
// by raw pointer are borrowed; screens given as unique_ptr belong to the container and are deleted
// when they are replaced.
class SideMenuContainer : public ContainerController {
    Q_OBJECT

public:
    static constexpr int blurRadius = 18;
    static constexpr int animationMs = 300;

    explicit SideMenuContainer(QObject *parent = nullptr);
    SideMenuContainer(std::unique_ptr<ViewController> content, std::unique_ptr<ViewController> menu,
                      QObject *parent = nullptr);
    ~SideMenuContainer() override;

    // The nearest side-menu container that holds the screen, or null.
    static SideMenuContainer *of(const ViewController *screen);

    ViewController *contentViewController() const { return content_; }
    void setContentViewController(ViewController *content);
    void setContentViewController(std::unique_ptr<ViewController> content);
    ViewController *menuViewController() const { return menu_; }
    void setMenuViewController(ViewController *menu);
    void setMenuViewController(std::unique_ptr<ViewController> menu);

    SideMenuContainerDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(SideMenuContainerDelegate *delegate) { delegate_.reset(delegate); }

    SideMenuBlurStyle blurStyle() const { return blurStyle_; }
    void setBlurStyle(SideMenuBlurStyle style) { blurStyle_ = style; }
    // An invalid colour clears the tint: the blur style's own frosting shows.
    QColor blurTintColor() const { return blurTintColor_; }
    void setBlurTintColor(const QColor &color) { blurTintColor_ = color; }
    // The colour laid over the blurred picture: the tint when one is set, else the style's frosting.
    QColor frostingColor() const;

    int menuWidth() const;
    void setMenuWidth(int width) { menuWidth_ = width; }

    bool isMenuVisible() const { return menuVisible_; }
    void presentMenuViewController();
    void hideMenuViewController();

    // The key that opens the menu from anywhere in the container's window, and closes it again:
    // F10, the key that opens a desktop application's main menu. It does nothing while a dialog or a
    // presented screen covers the container.
    static QKeySequence menuShortcut();

    // The blurred picture of the content made when the menu last opened.
    QImage menuBackground() const { return background_; }

protected:
    void loadView() override;
    void childRemoved(ViewController *child) override;
    void layoutChildren() override;

private:
    void replaceChild(QPointer<ViewController> &slot, ViewController *replacement, bool owned, bool isMenu);
    void setMenuOffset(qreal offset);
    void animateMenu(bool opening);
    // Gives the keyboard back to the page when the menu that had it closes.
    void returnFocusToContent();
    void toggleMenuByKey();

    QPointer<ViewController> content_;
    QPointer<ViewController> menu_;
    DelegatePointer<SideMenuContainerDelegate> delegate_;
    SideMenuBlurStyle blurStyle_ = SideMenuBlurStyle::Light;
    QColor blurTintColor_;
    int menuWidth_ = 0;
    bool menuVisible_ = false;
    qreal menuOffset_ = 0; // 0 hidden, 1 fully shown
    QImage background_;
    QPointer<QWidget> focusBeforeMenu_;
    QPointer<ContainerView> menuLayer_;
    QVariantAnimation *animation_ = nullptr;
};

} // namespace ui
