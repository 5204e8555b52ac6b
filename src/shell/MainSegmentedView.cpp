#include "shell/MainSegmentedView.h"

#include "shell/SegmentedSetup.h"

MainSegmentedView::MainSegmentedView(ui::ViewController *featured, ui::ViewController *topCharts, QObject *parent)
    : ui::SegmentedContainer(parent)
    , featured_(featured)
    , topCharts_(topCharts)
{
}

void MainSegmentedView::viewDidLoad()
{
    ui::SegmentedContainer::viewDidLoad();
    setUpSegments(*this, {featured_.data(), topCharts_.data()}, {tr("Featured"), tr("Top Charts")});
}
