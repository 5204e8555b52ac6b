/*
 * Tests for the tab bar controller, which shows one of several navigation controllers above a
 * 49-pixel tab bar. The Library fixture builds three tabs in a shown window; each tab's title and
 * image come from the navigation controller's own item, else its root screen. The tests check
 * selection by tap and Ctrl+PageUp/PageDown, lifecycle order through the shared log, badge
 * drawing, bar colours taken from the bar and then from the shared appearance, and which screens
 * survive when the tabs are replaced.
 */
#include "RecordingScreen.h"

#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TabBar.h"
#include "ui/TabBarController.h"
#include "ui/TabBarItem.h"
#include "ui/Window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using ui::NavigationController;
using ui::TabBar;
using ui::TabBarController;
using ui::TabBarItem;

namespace {

// A template icon: a filled disc on a transparent square.
QImage disc()
{
    // A transparent premultiplied square, so only the disc's pixels are opaque.
    QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(image.rect());
    return image;
}

struct Library {
    QStringList log;
    RecordingScreen artists{QStringLiteral("Artists"), &log};
    RecordingScreen albums{QStringLiteral("Albums"), &log};
    RecordingScreen downloads{QStringLiteral("Downloads"), &log};
    NavigationController artistsNavigation{&artists};
    NavigationController albumsNavigation{&albums};
    NavigationController downloadsNavigation{&downloads};
    TabBarController tabs;
    ui::Window window;

    Library()
    {
        // The image goes on the root screen's item, not the navigation controller's.
        TabBarItem::of(&artists)->setImage(ui::Image(disc(), QStringLiteral("Artists-7.png")));
        // The title goes on the navigation controller's own item, so it should win over the root
        // screen's title.
        TabBarItem::of(&albumsNavigation)->setTitle(QStringLiteral("All Albums"));
        // The tab bar is built from these items in this order, and the first tab is selected.
        tabs.setViewControllers({&artistsNavigation, &albumsNavigation, &downloadsNavigation});
        window.setRootViewController(&tabs);
        window.makeKeyAndVisible();
    }
};

} // namespace

TEST(TabBarController, TabsShowTheScreensItemsAndTheFirstIsSelected)
{
    Library library;
    const QList<TabBar::Tab> tabs = library.tabs.tabBar()->tabs();
    ASSERT_EQ(tabs.size(), 3);
    EXPECT_EQ(tabs[0].title, QStringLiteral("Artists")) << "the root screen's title fills in";
    EXPECT_FALSE(tabs[0].image.isNull()) << "the root screen's item image fills in";
    // The navigation controller's item sets only a title, so this tab has no image even though its
    // root screen might.
    EXPECT_EQ(tabs[1].title, QStringLiteral("All Albums")) << "the navigation controller's own item wins";
    EXPECT_TRUE(tabs[1].image.isNull());
    EXPECT_EQ(library.tabs.selectedIndex(), 0);
    EXPECT_EQ(library.tabs.tabBar()->selectedIndex(), 0);
    // In the 320 by 568 window the 49-pixel bar sits at y = 568 - 49 = 519.
    EXPECT_EQ(library.tabs.tabBar()->geometry(), QRect(0, 568 - 49, 320, 49));
    // The selected tab's view fills the space above the bar.
    EXPECT_EQ(library.artistsNavigation.view()->geometry(), QRect(0, 0, 320, 568 - 49));
    EXPECT_TRUE(library.artists.view()->isVisible());
    // Unselected tabs do not load their screens.
    EXPECT_FALSE(library.albums.isViewLoaded());
}

TEST(TabBarController, ABadgeFollowsTheItemAndIsDrawnInRed)
{
    Library library;
    TabBarItem *item = TabBarItem::of(&library.downloads); // the screen's own item, as a download list sets it
    // of() returns the same item on each call, so the badge set on it reaches the tab.
    EXPECT_EQ(TabBarItem::of(&library.downloads), item);
    item->setBadgeValue(QStringLiteral("2"));
    EXPECT_EQ(library.tabs.tabBar()->tabs()[2].badgeValue, QStringLiteral("2"));
    const QImage drawn = library.tabs.tabBar()->grab().toImage();
    const QRect tab = library.tabs.tabBar()->tabRect(2);
    // Samples 15 pixels right of the tab centre and 11 from the top, where the badge is drawn.
    const QColor badge = drawn.pixelColor(tab.center().x() + 15, 11);
    EXPECT_GT(badge.red(), 200);
    EXPECT_LT(badge.green(), 90);

    item->setBadgeValue(QString());
    EXPECT_TRUE(library.tabs.tabBar()->tabs()[2].badgeValue.isEmpty());
    const QColor cleared = library.tabs.tabBar()->grab().toImage().pixelColor(tab.center().x() + 15, 11);
    // With the badge cleared the pixel is no longer red.
    EXPECT_LT(cleared.green() - cleared.red(), 10);
    EXPECT_GT(cleared.green(), 200) << "the bar shows through where the badge was";
}

TEST(TabBarController, TitlesGivenLaterReachTheTabs)
{
    Library library;
    // The title set after the tabs were built is expected to update the tab.
    library.downloads.setTitle(QStringLiteral("Transfers"));
    EXPECT_EQ(library.tabs.tabBar()->tabs()[2].title, QStringLiteral("Transfers"));
}

TEST(TabBarController, TappingATabShowsItsScreenWithCallbacks)
{
    Library library;
    library.log.clear();
    TabBar *bar = library.tabs.tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(library.tabs.selectedIndex(), 1);
    EXPECT_EQ(library.tabs.selectedViewController(), &library.albumsNavigation);
    // Same order as a segment switch: the old tab starts disappearing, the new one loads and
    // appears, the old one finishes, then the new one.
    EXPECT_EQ(library.log.join(' ').toStdString(),
              "Artists.willDisappear Albums.didLoad Albums.willAppear Artists.didDisappear Albums.didAppear");
    EXPECT_TRUE(library.albums.view()->isVisible());
    EXPECT_FALSE(library.artists.view()->isVisible());
}

TEST(TabBarController, CtrlPageKeysStepThroughTheTabsAndWrapAround)
{
    Library library;
    // The window must be active for the key presses below to be delivered.
    QApplication::setActiveWindow(&library.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&library.window));
    // The key goes to whatever has the focus inside the shown tab.
    auto press = [&](Qt::Key key) {
        // Focuses the view of whichever tab is shown, since the selection changes between presses.
        QWidget *shown = library.tabs.selectedViewController()->view();
        shown->setFocusPolicy(Qt::StrongFocus);
        shown->setFocus();
        QTest::keyClick(shown, key, Qt::ControlModifier);
    };
    // Three PageDown presses go 0, 1, 2 and then wrap to 0.
    press(Qt::Key_PageDown);
    EXPECT_EQ(library.tabs.selectedIndex(), 1);
    press(Qt::Key_PageDown);
    press(Qt::Key_PageDown);
    EXPECT_EQ(library.tabs.selectedIndex(), 0) << "past the last tab: the first";
    // PageUp from 0 wraps to the last tab, 2.
    press(Qt::Key_PageUp);
    EXPECT_EQ(library.tabs.selectedIndex(), 2) << "before the first tab: the last";
}

TEST(TabBarController, BarColoursComeFromTheBarThenTheAppearance)
{
    // The appearance is shared by all tab bars, so it is saved here and restored before the end of
    // the test.
    const ui::TabBarAppearance saved = TabBar::appearance();
    TabBar::appearance().barTintColor = QColor(20, 20, 20);
    TabBar::appearance().tintColor = QColor(255, 200, 0);
    // The fixture is built after the appearance is changed, so its bar starts with those colours.
    Library library;
    TabBar *bar = library.tabs.tabBar();
    EXPECT_EQ(bar->drawnBarColor(), QColor(20, 20, 20));
    EXPECT_EQ(bar->drawnTintColor(), QColor(255, 200, 0));
    const QImage drawn = bar->grab().toImage();
    // Three pixels inside the second tab at y = 25, where only the bar colour is drawn.
    EXPECT_EQ(drawn.pixelColor(bar->tabRect(1).left() + 3, 25), QColor(20, 20, 20));
    // The disc is 30 pixels wide, so 15 below the offset of 4 samples its middle, drawn in the
    // tint for the selected tab.
    const QColor selectedIcon = drawn.pixelColor(bar->tabRect(0).center().x(), 4 + 15);
    EXPECT_EQ(selectedIcon, QColor(255, 200, 0));

    bar->setBarTintColor(QColor(200, 0, 0));
    // The bar's own tint takes over from the appearance.
    EXPECT_EQ(bar->drawnBarColor(), QColor(200, 0, 0));
    TabBar::appearance() = saved;
    // After the restore, a fresh bar gets the stock blue tint.
    EXPECT_EQ(TabBar().drawnTintColor(), QColor(0, 122, 255));
}

TEST(TabBarController, OwnedScreensGoWhenReplacedBorrowedOnesStay)
{
    QStringList log;
    RecordingScreen borrowed(QStringLiteral("borrowed"), &log);
    std::vector<std::unique_ptr<ui::ViewController>> owned;
    // The navigation controller is owned by the tabs once moved in; its root screen stays
    // borrowed.
    owned.push_back(std::make_unique<NavigationController>(&borrowed));
    QPointer<ui::ViewController> ownedNavigation = owned.front().get();
    TabBarController tabs;
    // Loads the view so that setting and replacing the tabs also move widgets.
    tabs.view();
    tabs.setViewControllers(std::move(owned));
    EXPECT_EQ(tabs.viewControllers().size(), 1);
    RecordingScreen other(QStringLiteral("other"), &log);
    tabs.setViewControllers({&other});
    // Runs the deferred delete of the replaced owned controller.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ownedNavigation.isNull());
    EXPECT_TRUE(borrowed.isViewLoaded());
    // The borrowed root survives, loaded and with no parent.
    EXPECT_EQ(borrowed.parentViewController(), nullptr);
}

TEST(TabBarController, AScreenTakenElsewhereTakesItsTabAlong)
{
    Library library;
    // Selects the third tab so that removing the second must keep it selected under a new index.
    library.tabs.setSelectedIndex(2);
    NavigationController elsewhere;
    elsewhere.pushViewController(&library.albumsNavigation, false);
    ASSERT_EQ(library.tabs.tabBar()->tabs().size(), 2);
    EXPECT_EQ(library.tabs.tabBar()->tabs()[1].title, QStringLiteral("Downloads"));
    // Downloads moves from index 2 to 1 and stays selected.
    EXPECT_EQ(library.tabs.selectedIndex(), 1);
    EXPECT_EQ(library.tabs.selectedViewController(), &library.downloadsNavigation);
    elsewhere.popToRootViewController(false);
    // Takes the screen out of the other controller before the locals are destroyed, so it ends in
    // neither.
    library.albumsNavigation.removeFromParentViewController();
}
