#include "shell/SearchSegmentedController.h"

#include "common/SkinSteps.h"
#include "shell/AppDelegate.h"
#include "shell/SegmentedSetup.h"

#include "catalogue/AlbumSearchController.h"
#include "catalogue/SearchViewController.h"

#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"

SearchSegmentedController::SearchSegmentedController(Children children, QObject *parent)
    : ui::SegmentedContainer(parent), children_(children)
{
}

SearchSegmentedController::~SearchSegmentedController()
{
    // The container lets go of its own screens before they go.
    setViewControllers({});
}

void SearchSegmentedController::viewDidLoad()
{
    ui::SegmentedContainer::viewDidLoad();
    QList<ui::ViewController *> screens;
    if (children_ == Children::Own) {
        ownSearch_ = std::make_unique<SearchViewController>(downloads_);
        ownAlbumSearch_ = std::make_unique<AlbumSearchController>();
        screens = {ownSearch_.get(), ownAlbumSearch_.get()};
    } else if (const AppDelegate *delegate = AppDelegate::current()) {
        screens = {delegate->searchView(), delegate->albumSearch()};
    } else {
        return;
    }
    setUpSegments(*this, screens, {tr("Title"), tr("Album Search")});
    // Only the bar that holds the screen when it first loads turns black; later holders keep theirs.
    ui::NavigationController *navigation = navigationController();
    if (navigation && !skin::isCurrent(skin::iTunes)) {
        navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
        navigation->navigationBar()->setTranslucent(true);
    }
}
