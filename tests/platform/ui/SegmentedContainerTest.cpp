/*
 * Tests for the segmented container, which shows one child screen at a time and puts a segmented
 * control, with one segment per child, in its navigation bar's title spot. The OnScreen fixture
 * wraps two recording screens in the container, a navigation controller and a shown window, and
 * the tests compare the shared log of lifecycle callbacks as each switch happens. They also cover
 * who owns the children: borrowed children survive the container, children dropped from a replaced
 * list are detached, and a child taken by another controller takes its segment along.
 */
#include "RecordingScreen.h"

#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/SegmentedContainer.h"
#include "ui/SegmentedControl.h"
#include "ui/SideMenuContainer.h"
#include "ui/Window.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using ui::SegmentedContainer;

namespace {

struct OnScreen {
    // Declared before the screens because each screen keeps a pointer to it, so the log must be
    // built first and destroyed last.
    QStringList log;
    RecordingScreen featured{QStringLiteral("Featured"), &log};
    RecordingScreen charts{QStringLiteral("Top Charts"), &log};
    SegmentedContainer container;
    // Built after the container because it takes the container as its root; members are destroyed
    // in reverse, so the window goes first.
    ui::NavigationController navigation{&container};
    ui::Window window;

    OnScreen()
    {
        // The children are borrowed pointers; the fixture members own them.
        container.setViewControllers({&featured, &charts});
        window.setRootViewController(&navigation);
        window.makeKeyAndVisible();
    }
};

} // namespace

TEST(SegmentedContainer, TheControlIsTheTitleViewWithASegmentPerChild)
{
    OnScreen screen;
    ui::SegmentedControl *control = screen.container.segmentedControl();
    EXPECT_EQ(screen.container.navigationItem()->titleView(), control);
    EXPECT_TRUE(control->isVisible()) << "the navigation bar shows it";
    EXPECT_TRUE(screen.navigation.navigationBar()->isAncestorOf(control));
    ASSERT_EQ(control->numberOfSegments(), 2);
    EXPECT_EQ(control->titleForSegment(0), QStringLiteral("Featured"));
    EXPECT_EQ(control->titleForSegment(1), QStringLiteral("Top Charts"));
    EXPECT_EQ(control->selectedSegmentIndex(), 0);
    // The first child is selected without any tap.
    EXPECT_EQ(screen.container.selectedViewController(), &screen.featured);
    EXPECT_TRUE(screen.featured.view()->isVisible());
    // Only the selected child's view is created; the second child's viewDidLoad waits until its
    // segment is chosen.
    EXPECT_FALSE(screen.charts.isViewLoaded()) << "a child loads when it is first shown";
    // The shown child's view fills the container's view exactly.
    EXPECT_EQ(screen.featured.view()->geometry(), screen.container.view()->rect());
}

TEST(SegmentedContainer, TappingASegmentSwitchesChildrenWithTheirCallbacks)
{
    OnScreen screen;
    // Clears the callbacks from building the fixture so only the switch is compared.
    screen.log.clear();
    ui::SegmentedControl *control = screen.container.segmentedControl();
    QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(1).center());
    EXPECT_EQ(screen.container.selectedIndex(), 1);
    // The old child starts disappearing first, then the new one loads and starts appearing, then
    // the old one finishes and the new one finishes last.
    EXPECT_EQ(screen.log.join(' ').toStdString(),
              "Featured.willDisappear Top Charts.didLoad Top Charts.willAppear Featured.didDisappear "
              "Top Charts.didAppear");
    EXPECT_TRUE(screen.charts.view()->isVisible());
    // The hidden child's view is taken out of the widget tree, not just hidden.
    EXPECT_EQ(screen.featured.view()->parentWidget(), nullptr);

    // Switching back shows the same screen again, with what it had loaded.
    QWidget *featuredView = screen.featured.view();
    screen.log.clear();
    // Selecting in code must give the same result as a tap, including moving the control's
    // selection.
    screen.container.setSelectedIndex(0);
    EXPECT_EQ(screen.featured.view(), featuredView);
    // The view is reused, so viewDidLoad ran only once across the two switches.
    EXPECT_EQ(screen.featured.loads, 1);
    EXPECT_EQ(screen.container.segmentedControl()->selectedSegmentIndex(), 0);
}

TEST(SegmentedContainer, ChildrenFindTheContainersAboveThem)
{
    QStringList log;
    RecordingScreen title(QStringLiteral("Title"), &log);
    RecordingScreen albums(QStringLiteral("Album Search"), &log);
    auto segmented = std::make_unique<SegmentedContainer>();
    segmented->setViewControllers({&title, &albums});
    // The raw pointer is taken before the unique_ptr is moved away into the navigation controller.
    SegmentedContainer *container = segmented.get();
    ui::SideMenuContainer menu;
    menu.setContentViewController(std::make_unique<ui::NavigationController>(std::move(segmented)));
    // The search walks up from the child through the navigation controller to reach the container.
    EXPECT_EQ(albums.nearestAncestor<SegmentedContainer>(), container);
    // The side menu sits two levels above the child, past both the segmented and the navigation
    // controller.
    EXPECT_EQ(ui::SideMenuContainer::of(&albums), &menu);
}

TEST(SegmentedContainer, BorrowedChildrenOutliveTheContainer)
{
    QStringList log;
    RecordingScreen first(QStringLiteral("first"), &log);
    RecordingScreen second(QStringLiteral("second"), &log);
    {
        SegmentedContainer container;
        container.setViewControllers({&first, &second});
        // Forces the container's view to load so the first child's view is placed inside it before
        // the container is destroyed.
        container.view();
        EXPECT_TRUE(container.view()->isAncestorOf(first.view()));
    }
    // Runs any pending deleteLater so that a deletion the container queued would show in the
    // checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The container's end must not delete a borrowed child's view.
    EXPECT_TRUE(first.isViewLoaded());
    EXPECT_EQ(first.parentViewController(), nullptr);
    EXPECT_EQ(second.parentViewController(), nullptr);
}

TEST(SegmentedContainer, NewChildrenReplaceTheOldOnes)
{
    QStringList log;
    RecordingScreen a(QStringLiteral("a"), &log);
    RecordingScreen b(QStringLiteral("b"), &log);
    RecordingScreen c(QStringLiteral("c"), &log);
    SegmentedContainer container;
    // Loads the container's view before any children are set, so the replacement below also moves
    // views around.
    container.view();
    container.setViewControllers({&a, &b});
    container.setSelectedIndex(1);
    // a stays but moves from index 0 to index 1, and b is dropped; the selection, which was 1, is
    // expected to go back to 0.
    container.setViewControllers({&c, &a});
    EXPECT_EQ(b.parentViewController(), nullptr);
    EXPECT_EQ(container.viewControllers(), (QList<ui::ViewController *>{&c, &a}));
    EXPECT_EQ(container.selectedIndex(), 0);
    EXPECT_EQ(container.segmentedControl()->numberOfSegments(), 2);
    EXPECT_EQ(container.segmentedControl()->titleForSegment(0), QStringLiteral("c"));
    EXPECT_TRUE(container.view()->isAncestorOf(c.view()));
    EXPECT_FALSE(container.view()->isAncestorOf(b.view()));

    // An index past the end is ignored rather than clamped or cleared.
    container.setSelectedIndex(5); // no such child: nothing changes
    EXPECT_EQ(container.selectedIndex(), 0);
    container.setViewControllers({});
    // With no children, the selection becomes -1 and there is no selected child.
    EXPECT_EQ(container.selectedIndex(), -1);
    EXPECT_EQ(container.selectedViewController(), nullptr);
}

TEST(SegmentedContainer, AChildTakenElsewhereTakesItsSegmentAlong)
{
    OnScreen screen;
    // Selects the child that stays, so the removal must keep that screen selected while its index
    // drops from 1 to 0.
    screen.container.setSelectedIndex(1);
    ui::NavigationController elsewhere;
    // Pushing the child onto another controller is expected to remove it from this container.
    elsewhere.pushViewController(&screen.featured, false);
    EXPECT_EQ(screen.container.viewControllers(), QList<ui::ViewController *>{&screen.charts});
    ASSERT_EQ(screen.container.segmentedControl()->numberOfSegments(), 1);
    EXPECT_EQ(screen.container.segmentedControl()->titleForSegment(0), QStringLiteral("Top Charts"));
    EXPECT_EQ(screen.container.selectedIndex(), 0);
    EXPECT_EQ(screen.container.selectedViewController(), &screen.charts);
    EXPECT_TRUE(screen.charts.view()->isVisible());
}
