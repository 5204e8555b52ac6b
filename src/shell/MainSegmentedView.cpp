/*
 * Holds the featured and charts screens through QPointer and hands them, with their translated
 * titles, to setUpSegments once the view loads.
 */
#include "shell/MainSegmentedView.h"

#include "shell/SegmentedSetup.h"

MainSegmentedView::MainSegmentedView(ui::ViewController *featured, ui::ViewController *topCharts,
                                     const services::SkinManager &skins, QObject *parent)
    : ui::SegmentedContainer(parent)
    , skins_(skins)
    , featured_(featured)
    , topCharts_(topCharts)
{
}

void MainSegmentedView::viewDidLoad()
{
    ui::SegmentedContainer::viewDidLoad();
    // A screen destroyed before this point is passed as null.
    setUpSegments(skins_, *this, {featured_.data(), topCharts_.data()}, {tr("Featured"), tr("Top Charts")});
}
