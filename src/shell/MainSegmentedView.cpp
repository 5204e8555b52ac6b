#include "shell/MainSegmentedView.h"

#include "shell/AppDelegate.h"
#include "shell/SegmentedSetup.h"

MainSegmentedView::MainSegmentedView(QObject *parent)
    : ui::SegmentedContainer(parent)
{
}

void MainSegmentedView::viewDidLoad()
{
    ui::SegmentedContainer::viewDidLoad();
    const AppDelegate *delegate = AppDelegate::current();
    if (!delegate)
        return;
    setUpSegments(*this, {delegate->mainView(), delegate->topSongsView()}, {tr("Featured"), tr("Top Charts")});
}
