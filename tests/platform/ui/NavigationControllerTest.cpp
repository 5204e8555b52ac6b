/*
 * Checks how a navigation controller drives its stack of screens. It covers which screens load and
 * appear, the order of the appearance callbacks on push and pop, and how the bar follows the top
 * screen. Ownership is tested too: borrowed screens outlive the controller, and owned ones are
 * deleted once they leave. RecordingScreen writes each callback into a shared log, and the
 * OnScreen fixture puts the controller in a shown window. Each test clears the log before the step
 * it checks.
 */
#include "RecordingScreen.h"

#include "ui/BarButtonItem.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Window.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using ui::NavigationController;
using ui::ViewController;

namespace {

void flushDeferredDeletes()
{
    // Screens are deleted later through deferred deletes, so this sends those pending events at
    // once, with no event loop running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A navigation controller on screen in a window, with a log of every screen's callbacks.
struct OnScreen {
    QStringList log;
    // Members are built in the order declared, so log exists before root stores its address, and
    // root exists before the controller takes it.
    RecordingScreen root{QStringLiteral("root"), &log};
    NavigationController navigation{&root};
    ui::Window window;

    OnScreen()
    {
        window.setRootViewController(&navigation);
        window.makeKeyAndVisible();
        // Clearing drops root's load and appear entries, so each test sees only what its own steps
        // log.
        log.clear();
    }
};

} // namespace

TEST(NavigationController, ShowingTheControllerShowsOnlyItsTopScreen)
{
    QStringList log;
    RecordingScreen bottom(QStringLiteral("bottom"), &log);
    RecordingScreen top(QStringLiteral("top"), &log);
    NavigationController navigation(&bottom);
    navigation.pushViewController(&top, false);
    EXPECT_TRUE(log.isEmpty()) << "nothing loads or appears before the controller is shown";

    ui::Window window;
    window.setRootViewController(&navigation);
    window.makeKeyAndVisible();
    // Only the top screen loads; bottom's view is never made.
    EXPECT_EQ(log, (QStringList{"top.didLoad", "top.willAppear", "top.didAppear"}));
    EXPECT_FALSE(bottom.isViewLoaded());
    EXPECT_EQ(top.view()->parentWidget(), navigation.view());
    // The screen is 568 tall; the top 44 points belong to the bar.
    EXPECT_EQ(top.view()->geometry(), QRect(0, 44, 320, 568 - 44));
}

TEST(NavigationController, PushAndPopRunTheCallbacksInOrder)
{
    OnScreen shown;
    RecordingScreen second(QStringLiteral("second"), &shown.log);
    // Loading second's view first keeps didLoad out of the logged push.
    second.view();
    shown.log.clear();

    shown.navigation.pushViewController(&second, true);
    // The will callbacks of both screens come before either did callback.
    EXPECT_EQ(shown.log, (QStringList{"root.willDisappear", "second.willAppear", "root.didDisappear",
                                      "second.didAppear"}));
    EXPECT_EQ(shown.navigation.topViewController(), &second);
    EXPECT_EQ(second.navigationController(), &shown.navigation);
    // The covered screen's view is taken out of the controller's view.
    EXPECT_EQ(shown.root.view()->parentWidget(), nullptr);

    shown.log.clear();
    EXPECT_EQ(shown.navigation.popViewController(true), &second);
    EXPECT_EQ(shown.log, (QStringList{"second.willDisappear", "root.willAppear", "second.didDisappear",
                                      "root.didAppear"}));
    EXPECT_EQ(second.parentViewController(), nullptr);
    EXPECT_EQ(second.view()->parentWidget(), nullptr);

    shown.log.clear();
    // Popping never removes the root, and nothing is logged.
    EXPECT_EQ(shown.navigation.popViewController(true), nullptr) << "the root stays";
    EXPECT_TRUE(shown.log.isEmpty());
}

TEST(NavigationController, PushingAScreenAlreadyOnTheStackChangesNothing)
{
    OnScreen shown;
    // Pushing a screen already on the stack neither adds it again nor logs anything.
    shown.navigation.pushViewController(&shown.root, true);
    EXPECT_EQ(shown.navigation.viewControllers(), QList<ViewController *>{&shown.root});
    EXPECT_TRUE(shown.log.isEmpty());
}

TEST(NavigationController, PopToRootSkipsTheScreensBetween)
{
    OnScreen shown;
    RecordingScreen middle(QStringLiteral("middle"), &shown.log);
    RecordingScreen top(QStringLiteral("top"), &shown.log);
    shown.navigation.pushViewController(&middle, false);
    shown.navigation.pushViewController(&top, false);
    shown.log.clear();

    const QList<ViewController *> popped = shown.navigation.popToRootViewController(true);
    EXPECT_EQ(popped, (QList<ViewController *>{&middle, &top}));
    // middle was never on screen, so it gets no callbacks when it is skipped.
    EXPECT_EQ(shown.log, (QStringList{"top.willDisappear", "root.willAppear", "top.didDisappear", "root.didAppear"}));
    EXPECT_EQ(shown.navigation.viewControllers(), QList<ViewController *>{&shown.root});
}

TEST(NavigationController, ABorrowedScreenOutlivesItsControllerAndShowsInTheNext)
{
    QStringList log;
    RecordingScreen shared(QStringLiteral("shared"), &log);
    ui::Window window;
    QPointer<QWidget> sharedView;
    {
        NavigationController first(&shared);
        window.setRootViewController(&first);
        window.makeKeyAndVisible();
        sharedView = shared.view();
        // Clearing the root first makes the window stop using the controller before the controller
        // is destroyed.
        window.setRootViewController(nullptr);
    }
    ASSERT_FALSE(sharedView.isNull());
    EXPECT_EQ(shared.parentViewController(), nullptr);
    EXPECT_EQ(sharedView->parentWidget(), nullptr);

    log.clear();
    NavigationController second(&shared);
    window.setRootViewController(&second);
    EXPECT_EQ(shared.view(), sharedView.data());
    // The view is reused: the second controller shows it without loading it again.
    EXPECT_EQ(shared.loads, 1);
    EXPECT_EQ(log, (QStringList{"shared.willAppear", "shared.didAppear"}));
    EXPECT_EQ(sharedView->parentWidget(), second.view());
}

TEST(NavigationController, ABorrowedScreenSurvivesItsControllerBeingDeletedWhileShown)
{
    QStringList log;
    RecordingScreen shared(QStringLiteral("shared"), &log);
    ui::Window window;
    window.makeKeyAndVisible();
    {
        auto navigation = std::make_unique<NavigationController>(&shared);
        window.setRootViewController(navigation.get());
        log.clear();
    }
    EXPECT_TRUE(shared.isViewLoaded());
    // Deleting the shown controller makes its screen go through its disappear callbacks.
    EXPECT_EQ(shared.appearanceState(), ViewController::AppearanceState::Disappeared);
    EXPECT_EQ(log, (QStringList{"shared.willDisappear", "shared.didDisappear"}));
}

TEST(NavigationController, ANewControllerTakesTheScreenFromTheOldOne)
{
    ViewController shared;
    NavigationController old(&shared);
    NavigationController fresh(&shared);
    // A screen belongs to one controller at a time; the new one takes it from the old one's stack.
    EXPECT_TRUE(old.viewControllers().isEmpty());
    EXPECT_EQ(fresh.viewControllers(), QList<ViewController *>{&shared});
    EXPECT_EQ(shared.navigationController(), &fresh);
}

TEST(NavigationController, DeletesOnlyTheScreensItOwnsOnceTheyLeave)
{
    OnScreen shown;
    ViewController borrowed;
    auto owned = std::make_unique<ViewController>();
    QPointer<ViewController> ownedWatch = owned.get();
    shown.navigation.pushViewController(&borrowed, false);
    // The unique_ptr overload hands ownership to the controller, unlike the pointer overload used
    // for borrowed.
    shown.navigation.pushViewController(std::move(owned), false);

    shown.navigation.popViewController(false);
    shown.navigation.popViewController(false);
    // Owned screens are deleted through a deferred delete, so the pending deletes must be sent
    // before checking.
    flushDeferredDeletes();
    EXPECT_TRUE(ownedWatch.isNull());
    EXPECT_EQ(borrowed.parentViewController(), nullptr);
}

TEST(NavigationController, DeletesOwnedScreensStillOnTheStackWithItself)
{
    auto owned = std::make_unique<ViewController>();
    QPointer<ViewController> watch = owned.get();
    {
        NavigationController navigation(std::move(owned));
        navigation.view();
    }
    EXPECT_TRUE(watch.isNull());
}

TEST(NavigationController, AScreenDeletedOnTopGivesWayToTheOneBelow)
{
    OnScreen shown;
    auto doomed = std::make_unique<RecordingScreen>(QStringLiteral("doomed"), &shown.log);
    shown.navigation.pushViewController(doomed.get(), false);
    shown.log.clear();
    // Deleting the top screen removes it from the stack and shows root again.
    doomed.reset();
    EXPECT_EQ(shown.navigation.viewControllers(), QList<ViewController *>{&shown.root});
    EXPECT_EQ(shown.root.view()->parentWidget(), shown.navigation.view());
    EXPECT_TRUE(shown.log.contains("root.didAppear"));
    // The bar drops the deleted screen's item too.
    EXPECT_EQ(shown.navigation.navigationBar()->items().size(), 1);
}

TEST(NavigationController, TheBackButtonNamesTheScreenBelowAndPops)
{
    OnScreen shown;
    ViewController second;
    second.setTitle(QStringLiteral("Albums"));
    shown.navigation.pushViewController(&second, false);
    ui::NavigationBar *bar = shown.navigation.navigationBar();

    ASSERT_TRUE(bar->showsBackButton());
    EXPECT_EQ(bar->backButtonTitle(), QStringLiteral("root"));
    EXPECT_EQ(bar->displayedTitle(), QStringLiteral("Albums"));
    auto *back = qobject_cast<QAbstractButton *>(bar->leftItemWidget());
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(shown.navigation.topViewController(), &shown.root);
    EXPECT_FALSE(bar->showsBackButton());
    EXPECT_EQ(bar->displayedTitle(), QStringLiteral("root"));
}

TEST(NavigationController, ALeftItemOrHidingReplacesTheBackButton)
{
    struct Case {
        const char *name;
        bool leftItem;
        bool hidesBack;
        bool showsBack;
    };
    const Case cases[] = {
        {"plain", false, false, true},
        {"left item", true, false, false},
        {"hidden", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewController root;
        ViewController top;
        NavigationController navigation(&root);
        if (c.leftItem)
            top.navigationItem()->setLeftBarButtonItem(new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Done, &top));
        top.navigationItem()->setHidesBackButton(c.hidesBack);
        navigation.pushViewController(&top, false);
        EXPECT_EQ(navigation.navigationBar()->showsBackButton(), c.showsBack);
        // A left item is shown in place of the back button; hiding the back button leaves no left
        // widget.
        EXPECT_EQ(navigation.navigationBar()->leftItemWidget() != nullptr, c.showsBack || c.leftItem);
    }
}

TEST(NavigationController, AHiddenBarGivesTheScreenTheWholeView)
{
    OnScreen shown;
    shown.navigation.setNavigationBarHidden(true);
    EXPECT_TRUE(shown.navigation.isNavigationBarHidden());
    EXPECT_FALSE(shown.navigation.navigationBar()->isVisible());
    // With the bar hidden, the screen takes the whole 320 by 568 view; shown again, it starts
    // below the 44-point bar.
    EXPECT_EQ(shown.root.view()->geometry(), QRect(0, 0, 320, 568));
    shown.navigation.setNavigationBarHidden(false);
    EXPECT_TRUE(shown.navigation.navigationBar()->isVisible());
    EXPECT_EQ(shown.root.view()->geometry(), QRect(0, 44, 320, 524));
}

TEST(NavigationController, TheBarFollowsItemChangesOfTheTopScreen)
{
    ViewController root;
    NavigationController navigation(&root);
    navigation.view();
    root.setTitle(QStringLiteral("Downloads"));
    EXPECT_EQ(navigation.navigationBar()->displayedTitle(), QStringLiteral("Downloads"));
    // Changes to the top screen's item reach the bar while it is shown, with no push needed.
    auto *item = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Action, &root);
    root.navigationItem()->setRightBarButtonItem(item);
    EXPECT_NE(navigation.navigationBar()->rightItemWidget(), nullptr);
    root.navigationItem()->setRightBarButtonItem(nullptr);
    EXPECT_EQ(navigation.navigationBar()->rightItemWidget(), nullptr);
}

TEST(NavigationController, AltLeftGoesBackButNeverPastTheRoot)
{
    OnScreen screen;
    RecordingScreen second(QStringLiteral("second"), &screen.log);
    screen.navigation.pushViewController(&second, false);
    screen.window.activateWindow();
    // Key clicks reach the view only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen.window));
    second.view()->setFocus();
    QTest::keyClick(second.view(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(screen.navigation.topViewController(), &screen.root);
    // At the root, Alt+Left does nothing, so the stack keeps one screen.
    QTest::keyClick(screen.root.view(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(screen.navigation.viewControllers().size(), 1);
}
