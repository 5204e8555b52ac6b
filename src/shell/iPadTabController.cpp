/*
 * Builds the pad's tab shell when its view loads. Main, search and downloads each go into a
 * navigation tab, followed by the library list tabs from LibraryTabs. The tabs are embedded as a
 * tab bar inside this controller, which keeps that tab bar and the genre navigation. On each
 * appearance it sets the default status bar style and reports a screen view.
 */
#include "shell/iPadTabController.h"

#include "common/AppServices.h"
#include "common/MenuButton.h"
#include "common/TabBarSetup.h"
#include "library/lists/ArtistTableController.h"
#include "library/lists/LibraryTabs.h"
#include "shell/SearchSegmentedController.h"

#include "catalogue/DownloadManager.h"
#include "catalogue/DownloadQueue.h"
#include "catalogue/iPad_MainViewController.h"

#include "services/Analytics.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"

iPadTabController::iPadTabController(AppServices &services, QObject *parent)
    : ui::ViewController(parent)
    , services_(services)
{
}

iPadTabController::~iPadTabController() = default;

ui::TabBarController *iPadTabController::tabBarControllers() const
{
    // Null until viewDidLoad has built the tabs.
    return tabBarController_.get();
}

ui::NavigationController *iPadTabController::genreNavigation() const
{
    return genreNavigation_.get();
}

void iPadTabController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The menu button goes on this controller and, below, on the artist list.
    installMenuButton(*this);

    std::vector<std::unique_ptr<ui::ViewController>> tabs;
    tabs.push_back(makeNavigationTab(std::make_unique<iPad_MainViewController>(services_), tr("Main")));
    tabs.push_back(makeNavigationTab(std::make_unique<SearchSegmentedController>(services_), tr("Search")));
    // A list of its own on the shared downloads.
    tabs.push_back(makeNavigationTab(std::make_unique<DownloadManager>(*services_.downloadQueue(), services_.skins()),
                                     tr("Downloads")));
    // The artist list stays reachable through lists.artists after its tab is moved out of
    // lists.tabs.
    LibraryTabs lists = LibraryTabs::make(services_);
    installMenuButton(*lists.artists);
    for (auto &list : lists.tabs)
        tabs.push_back(std::move(list));
    // Kept here because it is not among the tabs, and this member is what keeps it alive.
    genreNavigation_ = std::move(lists.genre);

    tabBarController_ = embedTabBar(services_.skins(), *this, std::move(tabs));
    // Only when this controller sits inside a navigation controller; then its bar is hidden, so
    // only the tab bar's own navigation bars show.
    if (ui::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true);
}

void iPadTabController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // With no shared application the status bar is left as it is.
    if (ui::Application *application = ui::Application::shared())
        application->setStatusBarStyle(ui::Application::StatusBarStyle::Default);
    services_.analytics().sendScreenView(QStringLiteral("iPad Tabs"));
}
