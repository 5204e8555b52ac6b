/*
 * Fills a segmented container in a fixed order: its children first, then the first one selected,
 * then the segment titles and skin colours, and the menu button last.
 */
#include "shell/SegmentedSetup.h"

#include "common/MenuButton.h"
#include "common/SkinSteps.h"

#include "services/SkinManager.h"
#include "ui/ControlState.h"
#include "ui/SegmentedContainer.h"
#include "ui/SegmentedControl.h"
#include "ui/TextAttributes.h"

void setUpSegments(const services::SkinManager &skins, ui::SegmentedContainer &container,
                   const QList<ui::ViewController *> &children, const QStringList &titles)
{
    container.setViewControllers(children);
    container.setSelectedIndex(0);
    ui::SegmentedControl *control = container.segmentedControl();
    // Titles go to segments by position; only as many segments get a title as there are titles
    // given.
    for (int i = 0; i < titles.size(); ++i)
        control->setTitle(titles[i], i);
    control->setTintColor(skins.colorForKey(QStringLiteral("mainSegment")));
    // Under the skin checked here the control keeps its own title colours; under every other skin
    // the titles are white, selected or not.
    if (!skin::isCurrent(skins, skin::iTunes)) {
        ui::TextAttributes white;
        white.foregroundColor = Qt::white;
        control->setTitleTextAttributes(white, ui::ControlState::Normal);
        control->setTitleTextAttributes(white, ui::ControlState::Selected);
    }
    installMenuButton(container);
}
