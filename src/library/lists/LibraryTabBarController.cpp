/*
 * Library screen controller. On load it takes the lists built by LibraryTabs, gives the Artists
 * list the menu button, keeps the genre navigation alive without a tab and embeds a tab bar over
 * the other lists. Each time it appears, it sets the default status bar style and reports a
 * "Library" screen view.
 */
#include "library/lists/LibraryTabBarController.h"

#include "common/AppServices.h"
#include "common/MenuButton.h"
#include "common/TabBarSetup.h"
#include "library/lists/ArtistTableController.h"
#include "library/lists/LibraryTabs.h"

#include "services/Analytics.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"

LibraryTabBarController::LibraryTabBarController(AppServices &services, QObject *parent)
    : ui::ViewController(parent)
    , services_(services)
{
}

LibraryTabBarController::~LibraryTabBarController() = default;

// The global function is named with :: because the member of the same name would hide it, and an
// unqualified call would recurse.
void LibraryTabBarController::showMenu()
{
    ::showMenu(*this);
}

void LibraryTabBarController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    LibraryTabs lists = LibraryTabs::make(services_);
    artists_ = lists.artists;
    installMenuButton(*artists_);
    genreNavigation_ = std::move(lists.genre);

    std::vector<std::unique_ptr<ui::ViewController>> tabs;
    for (auto &tab : lists.tabs)
        tabs.push_back(std::move(tab));
    tabBarController_ = embedTabBar(services_.skins(), *this, std::move(tabs));
}

void LibraryTabBarController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    if (ui::Application *application = ui::Application::shared())
        application->setStatusBarStyle(ui::Application::StatusBarStyle::Default);
    services_.analytics().sendScreenView(QStringLiteral("Library"));
}
