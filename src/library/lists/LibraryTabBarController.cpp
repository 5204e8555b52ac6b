#include "library/lists/LibraryTabBarController.h"

#include "common/MenuButton.h"
#include "library/lists/ArtistTableController.h"
#include "library/lists/LibraryTabs.h"
#include "common/SkinSteps.h"

#include "services/Analytics.h"
#include "services/SkinManager.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/TabBar.h"
#include "ui/TabBarController.h"

#include <QVBoxLayout>

LibraryTabBarController::LibraryTabBarController(QObject *parent)
    : ui::ViewController(parent)
{
}

LibraryTabBarController::~LibraryTabBarController() = default;

void LibraryTabBarController::showMenu()
{
    ::showMenu(*this);
}

void LibraryTabBarController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    LibraryTabs lists = LibraryTabs::make();
    artists_ = lists.artists;
    installMenuButton(*artists_);
    genreNavigation_ = std::move(lists.genre);

    tabBarController_ = std::make_unique<ui::TabBarController>();
    if (skin::isCurrent(skin::dark)) {
        const services::SkinManager &skins = services::SkinManager::sharedManager();
        ui::TabBar::appearance().barTintColor = skins.colorForKey(QStringLiteral("navigationBar"));
        ui::TabBar::appearance().tintColor = skins.colorForKey(QStringLiteral("mainSegment"));
    }
    std::vector<std::unique_ptr<ui::ViewController>> tabs;
    for (auto &tab : lists.tabs)
        tabs.push_back(std::move(tab));
    tabBarController_->setViewControllers(std::move(tabs), false);
    tabBarController_->setSelectedIndex(0);

    addChildViewController(tabBarController_.get());
    auto *layout = new QVBoxLayout(view());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabBarController_->view());
}

void LibraryTabBarController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    if (ui::Application *application = ui::Application::shared())
        application->setStatusBarStyle(ui::Application::StatusBarStyle::Default);
    services::Analytics::shared().sendScreenView(QStringLiteral("Library"));
}
