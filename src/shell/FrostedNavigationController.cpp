/*
 * Hosts the side menu's destinations: one constructor borrows the root and the other owns it, and
 * both keep the skin manager for tinting bars. showMenu drops keyboard focus and asks the
 * enclosing side-menu container to open the menu.
 */
#include "shell/FrostedNavigationController.h"

#include "services/SkinManager.h"
#include "ui/NavigationBar.h"
#include "ui/SideMenuContainer.h"

#include <QWidget>

FrostedNavigationController::FrostedNavigationController(ui::ViewController *root, const services::SkinManager &skins,
                                                         QObject *parent)
    : ui::NavigationController(root, parent)
    , skins_(skins)
{
}

FrostedNavigationController::FrostedNavigationController(std::unique_ptr<ui::ViewController> root,
                                                         const services::SkinManager &skins, QObject *parent)
    : ui::NavigationController(std::move(root), parent)
    , skins_(skins)
{
}

void FrostedNavigationController::viewDidAppear(bool animated)
{
    ui::NavigationController::viewDidAppear(animated);
    // Every bar that comes on screen from now on takes the skin's tint.
    ui::NavigationBar::appearance().barTintColor = skins_.colorForKey(QStringLiteral("navigationBar"));
}

void FrostedNavigationController::showMenu()
{
    auto *container = ui::SideMenuContainer::of(this);
    // Focus is cleared in both this view and the container's view so the keyboard is gone before
    // the menu opens; without a container only the first step happens.
    if (QWidget *focused = view()->focusWidget())
        focused->clearFocus();
    if (container) {
        if (QWidget *focused = container->view()->focusWidget())
            focused->clearFocus();
        container->presentMenuViewController();
    }
}
