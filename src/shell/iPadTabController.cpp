#include "shell/iPadTabController.h"

#include "common/MenuButton.h"
#include "common/TabBarSetup.h"
#include "library/lists/ArtistTableController.h"
#include "library/lists/LibraryTabs.h"
#include "shell/AppDelegate.h"
#include "shell/SearchSegmentedController.h"

#include "catalogue/DownloadManager.h"
#include "catalogue/DownloadQueue.h"
#include "catalogue/iPad_MainViewController.h"

#include "services/Analytics.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"

iPadTabController::iPadTabController(DownloadQueue &downloads, QObject *parent)
    : ui::ViewController(parent)
    , downloads_(downloads)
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
    AppDelegate *application = AppDelegate::current();
    tabs.push_back(makeNavigationTab(
        std::make_unique<iPad_MainViewController>(application ? application->playbackController() : nullptr),
        tr("Main")));
    auto search = std::make_unique<SearchSegmentedController>(SearchSegmentedController::Children::Own);
    search->setDownloadQueue(&downloads_);
    tabs.push_back(makeNavigationTab(std::move(search), tr("Search")));
    // A list of its own on the shared downloads.
    tabs.push_back(makeNavigationTab(std::make_unique<DownloadManager>(downloads_), tr("Downloads")));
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
