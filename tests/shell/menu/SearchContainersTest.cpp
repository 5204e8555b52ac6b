/*
 * Checks that the pad tab shell's search tab and the delegate's shared search container each keep
 * two screens of their own, whichever is loaded first. searchTabOf finds the search container on
 * top of the navigation controller in the shell's second tab. expectShowsItsOwn switches segments
 * and confirms that each selected screen's view sits inside the container's view.
 */
#include "support/LaunchFixture.h"

#include "shell/SearchSegmentedController.h"
#include "shell/iPadTabController.h"

#include "ui/NavigationController.h"
#include "ui/SegmentedControl.h"
#include "ui/TabBarController.h"

#include <QSet>

namespace {

class SearchContainersTest : public LaunchFixture {
protected:
    static SearchSegmentedController *searchTabOf(const iPadTabController &shell)
    {
        const QList<ui::ViewController *> tabs = shell.tabBarControllers()->viewControllers();
        // tabs.value(1) gives null when there are fewer than two tabs, so a missing or different
        // tab yields null rather than an out-of-range access.
        auto *navigation = qobject_cast<ui::NavigationController *>(tabs.value(1));
        return navigation ? qobject_cast<SearchSegmentedController *>(navigation->topViewController()) : nullptr;
    }

    // The container shows two screens of its own: each one's view sits in the container's view.
    static void expectShowsItsOwn(SearchSegmentedController &container)
    {
        const QList<ui::ViewController *> screens = container.viewControllers();
        ASSERT_EQ(screens.size(), 2);
        EXPECT_EQ(container.segmentedControl()->numberOfSegments(), 2);
        // Index 1 first, then 0, so the check sees a switch to each segment and ends with the
        // first one selected.
        for (int index : {1, 0}) {
            container.setSelectedIndex(index);
            ui::ViewController *shown = container.selectedViewController();
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(container.view()->isAncestorOf(shown->view())) << index;
        }
    }
};

// The pad tab shell's search tab and the delegate's shared search container, loaded in either
// order, each keep their two screens.
TEST_F(SearchContainersTest, ThePadTabShellAndTheSharedContainerDoNotShareScreens)
{
    for (bool padFirst : {true, false}) {
        SCOPED_TRACE(padFirst ? "pad tab shell first" : "shared container first");
        launch();
        auto *shared = qobject_cast<SearchSegmentedController *>(delegate->searchSegmented());
        ASSERT_NE(shared, nullptr);
        // Made from the launched delegate's services, it lives only for this pass of the loop.
        iPadTabController shell(delegate->services());
        if (padFirst) {
            shell.view();
            shared->view();
        } else {
            shared->view();
            shell.view();
        }
        SearchSegmentedController *padSearch = searchTabOf(shell);
        ASSERT_NE(padSearch, nullptr);
        padSearch->view();

        const QList<ui::ViewController *> padScreens = padSearch->viewControllers();
        const QList<ui::ViewController *> sharedScreens = shared->viewControllers();
        EXPECT_EQ(sharedScreens, (QList<ui::ViewController *>{delegate->searchView(), delegate->albumSearch()}));
        // No controller pointer may appear in both lists.
        EXPECT_FALSE(QSet<ui::ViewController *>(padScreens.begin(), padScreens.end())
                         .intersects(QSet<ui::ViewController *>(sharedScreens.begin(), sharedScreens.end())));
        expectShowsItsOwn(*padSearch);
        expectShowsItsOwn(*shared);
        // Each order gets a launch of its own, ended here before the next pass.
        quit();
    }
}

} // namespace
