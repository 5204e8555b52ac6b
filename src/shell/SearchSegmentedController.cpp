#include "shell/SearchSegmentedController.h"

#include "shell/AppDelegate.h"
#include "shell/SegmentedSetup.h"
#include "shell/SkinSteps.h"

#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"

SearchSegmentedController::SearchSegmentedController(QObject *parent)
    : ui::SegmentedContainer(parent)
{
}

void SearchSegmentedController::viewDidLoad()
{
    ui::SegmentedContainer::viewDidLoad();
    const AppDelegate *delegate = AppDelegate::current();
    if (!delegate)
        return;
    setUpSegments(*this, {delegate->searchView(), delegate->albumSearch()}, {tr("Title"), tr("Album Search")});
    // Only the bar that holds the screen when it first loads turns black; later holders keep theirs.
    ui::NavigationController *navigation = navigationController();
    if (navigation && !skin::isCurrent(skin::iTunes)) {
        navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
        navigation->navigationBar()->setTranslucent(true);
    }
}
