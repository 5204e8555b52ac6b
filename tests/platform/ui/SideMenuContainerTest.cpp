/*
 * Tests for the side menu container, which keeps a content screen and opens a menu panel over a
 * blurred, tinted picture of that content. The OnScreen fixture puts recording screens in a shown
 * window, and settled() lets a test wait for the slide to end before checking geometry or drawn
 * pixels. The delegate is told before the menu opens and may set the tint, and the frosting colour
 * comes from the blur style unless a tint is set. Further tests check that replaced owned content
 * is deleted while borrowed screens survive, and that a deleted delegate or a missing menu leaves
 * the container working.
 */
#include "RecordingScreen.h"

#include "ui/NavigationController.h"
#include "ui/SideMenuContainer.h"
#include "ui/SideMenuContainerDelegate.h"
#include "ui/Window.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QPalette>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using ui::NavigationController;
using ui::SideMenuBlurStyle;
using ui::SideMenuContainer;

namespace {

void flushDeferredDeletes()
{
    // Runs pending deleteLater calls so QPointer checks can see whether an object was deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void paint(ui::ViewController &screen, const QColor &color)
{
    QPalette palette = screen.view()->palette();
    palette.setColor(QPalette::Window, color);
    screen.view()->setPalette(palette);
    // Without auto-fill the palette's Window colour would not be drawn, and grabbed pixels would
    // not show it.
    screen.view()->setAutoFillBackground(true);
}

// What the delegate saw when it was told: the menu's state and the tint the container had then.
struct TintingDelegate : QObject, ui::SideMenuContainerDelegate {
    QColor tintToSet;
    int calls = 0;
    // A copy of the shared log taken when the delegate is called, so a test can see which
    // callbacks had already run.
    QStringList logAtCall;
    QStringList *log = nullptr;
    ui::ViewController *menuTold = nullptr;
    void willShowMenuViewController(SideMenuContainer &container, ui::ViewController *menu) override
    {
        ++calls;
        menuTold = menu;
        if (log)
            logAtCall = *log;
        // The delegate is told before the menu counts as visible.
        EXPECT_FALSE(container.isMenuVisible());
        // Sets the tint during the call; the test then expects frostingColor to reflect it.
        container.setBlurTintColor(tintToSet);
    }
};

struct OnScreen {
    QStringList log;
    RecordingScreen content{QStringLiteral("content"), &log};
    RecordingScreen menu{QStringLiteral("menu"), &log};
    SideMenuContainer container;
    ui::Window window;

    OnScreen()
    {
        container.setContentViewController(&content);
        container.setMenuViewController(&menu);
        window.setRootViewController(&container);
        window.makeKeyAndVisible();
        // Drops the callbacks from building and showing the window so each test starts from an
        // empty log.
        log.clear();
    }

    // The menu layer is found by its object name, since the container exposes no getter for it.
    QWidget *menuLayer() { return container.view()->findChild<QWidget *>(QStringLiteral("SideMenu")); }
    bool settled()
    {
        const QRect menuView = menu.isViewLoaded() ? menu.view()->geometry() : QRect();
        // Open means the menu view has slid to x = 0; closed means the layer is hidden, so a test
        // can wait for either end of the animation.
        return container.isMenuVisible() ? menuView.x() == 0 : !menuLayer()->isVisible();
    }
};

} // namespace

TEST(SideMenuContainer, TheDelegateHearsBeforeTheMenuShowsAndItsTintIsUsed)
{
    OnScreen screen;
    TintingDelegate delegate;
    delegate.log = &screen.log;
    delegate.tintToSet = QColor(255, 0, 0);
    screen.container.setDelegate(&delegate);
    paint(screen.content, QColor(0, 0, 255));
    // With no fill of its own, the menu lets the blurred content and tint show through in the
    // pixel checks below.
    screen.menu.view()->setAutoFillBackground(false); // a clear menu, as a menu table is
    screen.log.clear();

    screen.container.presentMenuViewController();
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(delegate.menuTold, &screen.menu);
    // The log was cleared just before, so an empty copy means no menu callback had run when the
    // delegate was told.
    EXPECT_TRUE(delegate.logAtCall.isEmpty()) << "told before the menu starts to appear";
    EXPECT_TRUE(screen.container.isMenuVisible());
    // Both appearance callbacks arrive during presentMenuViewController, before the slide
    // animation ends.
    EXPECT_EQ(screen.log.join(' ').toStdString(), "menu.willAppear menu.didAppear");
    // The red tint is used with alpha 153, which is 0.6 of 255.
    EXPECT_EQ(screen.container.frostingColor(), QColor(255, 0, 0, 153));

    // A second present while open does not call the delegate again.
    screen.container.presentMenuViewController(); // already open: nothing more
    EXPECT_EQ(delegate.calls, 1);
    ASSERT_TRUE(testsupport::waitUntil([&screen] { return screen.settled(); }));
    // The menu panel is 270 wide and as tall as the 568-pixel window.
    EXPECT_EQ(screen.menu.view()->geometry(), QRect(0, 0, 270, 568));
    EXPECT_TRUE(screen.menu.view()->isVisible());
    EXPECT_EQ(SideMenuContainer::of(&screen.menu), &screen.container);

    // What is drawn: the blurred blue content under the red tint in the panel, dimmed blue beside it.
    const QImage drawn = screen.window.grab().toImage();
    // A point near the bottom left, inside the 270-wide panel.
    const QColor inPanel = drawn.pixelColor(20, 560);
    EXPECT_EQ(inPanel.green(), 0) << inPanel.name().toStdString();
    EXPECT_NEAR(inPanel.red(), 153, 3);
    // Red at 0.6 over blue gives about 255 * 0.6 = 153 red and 255 * 0.4 = 102 blue.
    EXPECT_NEAR(inPanel.blue(), 102, 3);
    // x = 300 lies beside the panel, where the content is dimmed, leaving blue near 205 of 255.
    const QColor beside = drawn.pixelColor(300, 300);
    EXPECT_EQ(beside.red(), 0) << beside.name().toStdString();
    EXPECT_NEAR(beside.blue(), 205, 3);
}

TEST(SideMenuContainer, FrostingFollowsTheStyleUnlessATintIsSet)
{
    struct Case {
        SideMenuBlurStyle style;
        QColor tint;
        QColor expected;
    };
    // The tint's alpha is scaled by 0.6: 255 gives 153 and 100 gives 60; with no tint the style
    // gives its own colour.
    const Case cases[] = {
        {SideMenuBlurStyle::Light, QColor(), QColor(255, 255, 255, 178)},
        {SideMenuBlurStyle::Dark, QColor(), QColor(0, 0, 0, 150)},
        {SideMenuBlurStyle::Dark, QColor(10, 200, 30), QColor(10, 200, 30, 153)},
        {SideMenuBlurStyle::Light, QColor(10, 200, 30, 100), QColor(10, 200, 30, 60)},
    };
    for (const Case &c : cases) {
        SideMenuContainer container;
        container.setBlurStyle(c.style);
        // An invalid colour leaves no tint set.
        container.setBlurTintColor(c.tint);
        EXPECT_EQ(container.frostingColor(), c.expected) << c.expected.name(QColor::HexArgb).toStdString();
    }
    // Clearing the tint brings the style back.
    SideMenuContainer container;
    container.setBlurStyle(SideMenuBlurStyle::Dark);
    container.setBlurTintColor(Qt::red);
    container.setBlurTintColor(QColor());
    EXPECT_FALSE(container.blurTintColor().isValid());
    EXPECT_EQ(container.frostingColor(), QColor(0, 0, 0, 150));
}

TEST(SideMenuContainer, TheBlurredPictureIsTheContentAsItIsWhenTheMenuOpens)
{
    OnScreen screen;
    paint(screen.content, QColor(0, 160, 0));
    screen.container.presentMenuViewController();
    // The picture is taken when the menu opens.
    const QImage green = screen.container.menuBackground();
    ASSERT_FALSE(green.isNull());
    // The content is a single colour, so the blurred picture keeps that colour at its centre.
    EXPECT_EQ(green.pixelColor(green.width() / 2, green.height() / 2), QColor(0, 160, 0));
    screen.container.hideMenuViewController();
    // Waits for the close to finish before repainting, so the next open starts from a closed menu.
    ASSERT_TRUE(testsupport::waitUntil([&screen] { return screen.settled(); }));

    paint(screen.content, QColor(200, 0, 0));
    screen.container.presentMenuViewController();
    const QImage red = screen.container.menuBackground();
    // The second open takes a new picture, so it shows the red content and not the older green.
    EXPECT_EQ(red.pixelColor(red.width() / 2, red.height() / 2), QColor(200, 0, 0));
}

TEST(SideMenuContainer, HidingTellsTheMenuAndRemovesTheLayer)
{
    OnScreen screen;
    screen.container.presentMenuViewController();
    ASSERT_TRUE(testsupport::waitUntil([&screen] { return screen.settled(); }));
    screen.log.clear();
    screen.container.hideMenuViewController();
    EXPECT_FALSE(screen.container.isMenuVisible());
    // Hiding runs both disappear callbacks for the menu at once; the layer is hidden once the
    // slide ends.
    EXPECT_EQ(screen.log.join(' ').toStdString(), "menu.willDisappear menu.didDisappear");
    ASSERT_TRUE(testsupport::waitUntil([&screen] { return screen.settled(); }));
    EXPECT_FALSE(screen.menu.view()->isVisible());
    EXPECT_TRUE(screen.content.view()->isVisible());
    // The content got no disappear callbacks while the menu covered it, so it is still in the
    // Appeared state.
    EXPECT_EQ(screen.content.appearanceState(), ui::ViewController::AppearanceState::Appeared);
}

TEST(SideMenuContainer, AClickBesideTheMenuOrEscapeClosesIt)
{
    OnScreen screen;
    screen.container.presentMenuViewController();
    ASSERT_TRUE(testsupport::waitUntil([&screen] { return screen.settled(); }));
    // x = 100 lies inside the 270-wide panel, so the menu stays open.
    QTest::mouseClick(screen.menuLayer(), Qt::LeftButton, {}, QPoint(100, 300)); // on the menu itself
    EXPECT_TRUE(screen.container.isMenuVisible());
    // x = 300 lies beside the panel, so the click closes the menu.
    QTest::mouseClick(screen.menuLayer(), Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_FALSE(screen.container.isMenuVisible());

    ASSERT_TRUE(testsupport::waitUntil([&screen] { return screen.settled(); }));
    screen.container.presentMenuViewController();
    // Escape sent to the layer closes the menu.
    QTest::keyClick(screen.menuLayer(), Qt::Key_Escape);
    EXPECT_FALSE(screen.container.isMenuVisible());
}

TEST(SideMenuContainer, ReplacedOwnedContentGoesItsBorrowedRootStays)
{
    QStringList log;
    RecordingScreen featured(QStringLiteral("featured"), &log);
    RecordingScreen settings(QStringLiteral("settings"), &log);
    RecordingScreen menu(QStringLiteral("menu"), &log);
    SideMenuContainer container;
    container.setMenuViewController(&menu);
    // The navigation controller is owned by the container once moved in; featured, its root, stays
    // borrowed.
    auto first = std::make_unique<NavigationController>(&featured);
    // A QPointer turns null when its object is deleted, so it shows whether the old content went.
    QPointer<NavigationController> firstNavigation = first.get();
    container.setContentViewController(std::move(first));
    ui::Window window;
    window.setRootViewController(&container);
    window.makeKeyAndVisible();
    // A screen pushed on top of the destination belongs to that navigation controller.
    auto pushed = std::make_unique<RecordingScreen>(QStringLiteral("pushed"), &log);
    QPointer<RecordingScreen> pushedScreen = pushed.get();
    // The pushed screen is owned by the navigation controller, so it goes with it.
    firstNavigation->pushViewController(std::move(pushed), false);
    EXPECT_EQ(SideMenuContainer::of(pushedScreen), &container);
    log.clear();

    container.setContentViewController(std::make_unique<NavigationController>(&settings));
    // The top screen of the old content gets the disappear callbacks, interleaved with the new
    // content's load and appearance in the same order as a tab switch.
    EXPECT_EQ(log.join(' ').toStdString(), "pushed.willDisappear settings.didLoad settings.willAppear "
                                           "pushed.didDisappear settings.didAppear");
    flushDeferredDeletes();
    // The old navigation controller and the screen it owned are deleted only once deferred deletes
    // are run.
    EXPECT_TRUE(firstNavigation.isNull());
    EXPECT_TRUE(pushedScreen.isNull());
    // featured was borrowed, so it outlives its owner with its view and no parent.
    EXPECT_TRUE(featured.isViewLoaded()) << "the borrowed root keeps its view";
    EXPECT_EQ(featured.parentViewController(), nullptr);
    EXPECT_EQ(SideMenuContainer::of(&settings), &container);
    // Detached from the tree, featured no longer finds the container above it.
    EXPECT_EQ(SideMenuContainer::of(&featured), nullptr);

    // Picking the same destination again wraps it in a new navigation controller.
    auto again = std::make_unique<NavigationController>(&settings);
    NavigationController *againNavigation = again.get();
    container.setContentViewController(std::move(again));
    flushDeferredDeletes();
    EXPECT_EQ(againNavigation->viewControllers(), QList<ui::ViewController *>{&settings});
    // After the replacement, settings is shown again and back in the Appeared state.
    EXPECT_EQ(settings.appearanceState(), ui::ViewController::AppearanceState::Appeared);
    EXPECT_TRUE(settings.view()->isVisible());
}

TEST(SideMenuContainer, BorrowedContentIsHandedBackWhenReplaced)
{
    QStringList log;
    RecordingScreen first(QStringLiteral("first"), &log);
    RecordingScreen second(QStringLiteral("second"), &log);
    {
        SideMenuContainer container;
        container.setContentViewController(&first);
        // Loads the container's view so that replacing the content also moves widgets.
        container.view();
        container.setContentViewController(&second);
        EXPECT_EQ(first.parentViewController(), nullptr);
        // A replaced borrowed screen gets its view back out of the container's widget tree.
        EXPECT_EQ(first.view()->parentWidget(), nullptr);
        EXPECT_EQ(second.parentViewController(), &container);
    }
    flushDeferredDeletes();
    EXPECT_TRUE(first.isViewLoaded());
    EXPECT_TRUE(second.isViewLoaded()) << "the container's end leaves borrowed screens whole";
}

TEST(SideMenuContainer, ADelegateThatIsGoneIsNotCalledAndNoMenuMeansNothingOpens)
{
    OnScreen screen;
    auto delegate = std::make_unique<TintingDelegate>();
    screen.container.setDelegate(delegate.get());
    // The delegate is destroyed while still set on the container.
    delegate.reset();
    screen.container.presentMenuViewController();
    // Presenting still opens the menu without calling the deleted delegate.
    EXPECT_TRUE(screen.container.isMenuVisible());

    SideMenuContainer empty;
    // Without a menu screen, presenting leaves the menu closed.
    empty.presentMenuViewController();
    EXPECT_FALSE(empty.isMenuVisible());
}
