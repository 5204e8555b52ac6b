/*
 * Puts title search and album search on one segmented screen. It either borrows both screens or,
 * when built from AppServices, creates them in viewDidLoad and owns them. The owned screens live
 * in unique_ptrs and the QPointers point at them, so both ways reach setUpSegments the same.
 */
#include "shell/SearchSegmentedController.h"

#include "common/AppServices.h"
#include "common/SkinSteps.h"
#include "shell/SegmentedSetup.h"

#include "catalogue/AlbumSearchController.h"
#include "catalogue/SearchViewController.h"

#include "services/SkinManager.h"

#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"

SearchSegmentedController::SearchSegmentedController(ui::ViewController *search, ui::ViewController *albumSearch,
                                                     const services::SkinManager &skins, QObject *parent)
    : ui::SegmentedContainer(parent)
    , skins_(skins)
    , search_(search)
    , albumSearch_(albumSearch)
{
}

SearchSegmentedController::SearchSegmentedController(AppServices &services, QObject *parent)
    : ui::SegmentedContainer(parent)
    , services_(&services)
    , skins_(services.skins())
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
    // services_ is set only by the AppServices constructor; the owned screens are made at load, so
    // none are built for a controller whose view never loads.
    if (services_) {
        ownSearch_ = std::make_unique<SearchViewController>(*services_);
        ownAlbumSearch_ = std::make_unique<AlbumSearchController>(*services_);
        search_ = ownSearch_.get();
        albumSearch_ = ownAlbumSearch_.get();
    }
    setUpSegments(skins_, *this, {search_.data(), albumSearch_.data()}, {tr("Title"), tr("Album Search")});
    // Only the bar that holds the screen when it first loads turns black; later holders keep theirs.
    ui::NavigationController *navigation = navigationController();
    // Under the iTunes skin, or with no navigation controller, the bar is left as it is.
    if (navigation && !skin::isCurrent(skins_, skin::iTunes)) {
        navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
        navigation->navigationBar()->setTranslucent(true);
    }
}
