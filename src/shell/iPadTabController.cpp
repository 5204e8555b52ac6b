#include "shell/iPadTabController.h"

#include "common/MenuButton.h"
#include "common/TabBarSetup.h"
#include "library/lists/ArtistTableController.h"
#include "library/lists/LibraryTabs.h"
#include "shell/AppDelegate.h"
#include "shell/SearchSegmentedController.h"

#include "catalogue/DownloadManager.h"
#include "catalogue/iPad_MainViewController.h"

#include "services/Analytics.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"

iPadTabController::iPadTabController(QObject *parent)
    : ui::ViewController(parent)
{
}

iPadTabController::~iPadTabController() = default;

ui::TabBarController *iPadTabController::tabBarControllers() const
{
    return tabBarController_.get();
}

ui::NavigationController *iPadTabController::genreNavigation() const
{
    return genreNavigation_.get();
}

void iPadTabController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    installMenuButton(*this);

    std::vector<std::unique_ptr<ui::ViewController>> tabs;
    tabs.push_back(makeNavigationTab(std::make_unique<iPad_MainViewController>(), tr("Main")));
    tabs.push_back(makeNavigationTab(
        std::make_unique<SearchSegmentedController>(SearchSegmentedController::Children::Own), tr("Search")));
    tabs.push_back(makeNavigationTab(std::make_unique<DownloadManager>([] {
                                         if (AppDelegate *delegate = AppDelegate::current())
                                             delegate->libraryScanner();
                                     }),
                                     tr("Downloads")));
    LibraryTabs lists = LibraryTabs::make();
    installMenuButton(*lists.artists);
    for (auto &list : lists.tabs)
        tabs.push_back(std::move(list));
    genreNavigation_ = std::move(lists.genre);

    tabBarController_ = embedTabBar(*this, std::move(tabs));
    if (ui::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true);
}

void iPadTabController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    if (ui::Application *application = ui::Application::shared())
        application->setStatusBarStyle(ui::Application::StatusBarStyle::Default);
    services::Analytics::shared().sendScreenView(QStringLiteral("iPad Tabs"));
}
