/*
 * Builds tab bars. makeNavigationTab wraps one screen in a navigation controller labelled for its
 * tab. embedTabBar puts such tabs into a tab bar controller whose view fills the owner's view.
 */
#include "common/TabBarSetup.h"

#include "common/SkinSteps.h"

#include "services/SkinManager.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/TabBar.h"
#include "ui/TabBarController.h"
#include "ui/TabBarItem.h"

#include <QVBoxLayout>

std::unique_ptr<ui::NavigationController> makeNavigationTab(std::unique_ptr<ui::ViewController> screen,
                                                            const QString &title, const QString &imageName)
{
    auto navigation = std::make_unique<ui::NavigationController>(std::move(screen));
    ui::TabBarItem *item = ui::TabBarItem::of(navigation.get());
    item->setTitle(title);
    // An empty image name leaves the tab with its title only.
    if (!imageName.isEmpty())
        item->setImage(ui::Image::named(imageName));
    return navigation;
}

std::unique_ptr<ui::TabBarController> embedTabBar(const services::SkinManager &skins, ui::ViewController &owner,
                                                  std::vector<std::unique_ptr<ui::ViewController>> tabs)
{
    auto tabBarController = std::make_unique<ui::TabBarController>();
    // Only under Dark does the shared tab bar appearance take the skin's colours; other skins
    // leave it as it is.
    if (skin::isCurrent(skins, skin::dark)) {
        ui::TabBar::appearance().barTintColor = skins.colorForKey(QStringLiteral("navigationBar"));
        ui::TabBar::appearance().tintColor = skins.colorForKey(QStringLiteral("mainSegment"));
    }
    tabBarController->setViewControllers(std::move(tabs), false);
    // The first tab is shown at start.
    tabBarController->setSelectedIndex(0);

    // The controller becomes the owner's child before its view enters the zero-margin layout that
    // stretches it over the owner's view.
    owner.addChildViewController(tabBarController.get());
    auto *layout = new QVBoxLayout(owner.view());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabBarController->view());
    // The caller keeps the controller; its view stays in the owner's layout.
    return tabBarController;
}
