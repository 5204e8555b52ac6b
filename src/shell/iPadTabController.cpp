#include "shell/iPadTabController.h"

#include "common/MenuButton.h"
#include "library/lists/ArtistTableController.h"
#include "library/lists/LibraryTabs.h"
#include "shell/AppDelegate.h"
#include "common/SkinSteps.h"
#include "shell/SearchSegmentedController.h"

#include "catalogue/DownloadManager.h"
#include "catalogue/iPad_MainViewController.h"

#include "services/Analytics.h"
#include "services/SkinManager.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/TabBar.h"
#include "ui/TabBarController.h"
#include "ui/TabBarItem.h"

#include <QVBoxLayout>
#include <QWidget>

namespace {

std::unique_ptr<ui::NavigationController> makeTab(std::unique_ptr<ui::ViewController> screen, const QString &title,
                                                  const QString &imageName)
{
    auto navigation = std::make_unique<ui::NavigationController>(std::move(screen));
    ui::TabBarItem *item = ui::TabBarItem::of(navigation.get());
    item->setTitle(title);
    if (!imageName.isEmpty())
        item->setImage(ui::Image::named(imageName));
    return navigation;
}

} // namespace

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
    tabs.push_back(makeTab(std::make_unique<iPad_MainViewController>(), tr("Main"), {}));
    tabs.push_back(
        makeTab(std::make_unique<SearchSegmentedController>(SearchSegmentedController::Children::Own), tr("Search"), {}));
    tabs.push_back(makeTab(std::make_unique<DownloadManager>([] {
                               if (AppDelegate *delegate = AppDelegate::current())
                                   delegate->libraryScanner();
                           }),
                           tr("Downloads"), {}));
    LibraryTabs lists = LibraryTabs::make();
    installMenuButton(*lists.artists);
    for (auto &list : lists.tabs)
        tabs.push_back(std::move(list));
    genreNavigation_ = std::move(lists.genre);

    tabBarController_ = std::make_unique<ui::TabBarController>();
    if (skin::isCurrent(skin::dark)) {
        const services::SkinManager &skins = services::SkinManager::sharedManager();
        ui::TabBar::appearance().barTintColor = skins.colorForKey(QStringLiteral("navigationBar"));
        ui::TabBar::appearance().tintColor = skins.colorForKey(QStringLiteral("mainSegment"));
    }
    tabBarController_->setViewControllers(std::move(tabs), false);
    tabBarController_->setSelectedIndex(0);

    addChildViewController(tabBarController_.get());
    auto *layout = new QVBoxLayout(view());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabBarController_->view());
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
