/*
 * Builds the side menu and the two segmented containers directly from view controllers and skins
 * of the test's own, then checks that each shows only what it was handed. MenuOnScreen puts a
 * FrostedMenuViewController beside a navigation controller in a side menu container and hands that
 * container to a visible window. pick selects a row with the menu open, and badge reads the
 * accessory label on the downloads row. The search container is checked twice: once borrowing
 * handed screens, and once making its own from fake services.
 */
#include "shell/FrostedMenuViewController.h"
#include "shell/FrostedNavigationController.h"
#include "shell/MainSegmentedView.h"
#include "shell/SearchSegmentedController.h"

#include "support/FakeAppServices.h"
#include "support/OwnSkins.h"

#include "catalogue/AlbumSearchController.h"
#include "catalogue/DownloadQueue.h"
#include "catalogue/SearchViewController.h"
#include "ui/Application.h"
#include "ui/IndexPath.h"
#include "ui/SegmentedControl.h"
#include "ui/SideMenuContainer.h"
#include "ui/TabBarItem.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

// The side menu and the two segmented containers, made by hand with no application delegate about:
// each shows what it was handed and nothing else.
namespace {

// A side menu on screen whose rows lead to screens of the test's own.
struct MenuOnScreen {
    // Constructed first and destroyed last, so every widget below lives inside the application
    // object's lifetime.
    ui::Application application;
    testsupport::OwnSkins skins;
    // Destinations the menu only points to. They are declared before window, so they outlive the
    // menu that window destroys.
    ui::ViewController featured, search, downloads, library, settings;
    // Pointers into objects owned by window, valid only while window lives.
    ui::SideMenuContainer *container = nullptr;
    FrostedMenuViewController *menu = nullptr;
    // Declared last so it is destroyed first. It takes the container, the menu and the navigation
    // controller with it while the destination screens still exist.
    ui::Window window;

    // With withSettings false the settings destination is null, which leaves section 2 row 0
    // without a screen.
    explicit MenuOnScreen(bool withSettings = true)
    {
        auto owned = std::make_unique<FrostedMenuViewController>(FrostedMenuViewController::Destinations{
            .featured = &featured,
            .search = &search,
            .downloads = &downloads,
            .library = &library,
            .settings = withSettings ? &settings : nullptr,
        }, skins.skins);
        // Taken before the unique_ptr is moved into the container.
        menu = owned.get();
        auto first = std::make_unique<FrostedNavigationController>(&featured, skins.skins);
        auto menuContainer = std::make_unique<ui::SideMenuContainer>(std::move(first), std::move(owned));
        container = menuContainer.get();
        window.setRootViewController(std::move(menuContainer));
        window.makeKeyAndVisible();
    }

    ui::NavigationController *content() const
    {
        // Null when the content is not a navigation controller.
        return qobject_cast<ui::NavigationController *>(container->contentViewController());
    }
    void pick(int section, int row)
    {
        // Opens the menu first, as a user would, then selects the row through the table's delegate
        // method.
        container->presentMenuViewController();
        menu->didSelectRow(*menu->tableView(), ui::IndexPath::forRow(row, section));
    }
    QString badge() const
    {
        // Row 2 of section 0 is the downloads row. A missing cell, or an accessory that is not a
        // label, reads as an empty string, the same as no badge.
        ui::TableViewCell *row = menu->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0));
        auto *label = row ? qobject_cast<QLabel *>(row->accessoryView()) : nullptr;
        return label ? label->text() : QString();
    }
};

TEST(HandedScreensTest, EachMenuRowLeadsToTheScreenItWasHanded)
{
    MenuOnScreen screen;
    // Featured comes last, so the loop also returns to the first screen after leaving it. Only the
    // library row in section 1 hides the navigation bar.
    const struct {
        int section;
        int row;
        ui::ViewController *destination;
        bool barHidden;
    } picks[] = {
        {0, 1, &screen.search, false},  {0, 2, &screen.downloads, false}, {1, 0, &screen.library, true},
        {2, 0, &screen.settings, false}, {0, 0, &screen.featured, false},
    };
    for (const auto &p : picks) {
        SCOPED_TRACE(testing::Message() << p.section << "/" << p.row);
        screen.pick(p.section, p.row);
        ASSERT_NE(screen.content(), nullptr);
        // The stack must hold exactly one controller: the handed one.
        EXPECT_EQ(screen.content()->viewControllers(), QList<ui::ViewController *>{p.destination});
        EXPECT_EQ(screen.content()->isNavigationBarHidden(), p.barHidden);
        EXPECT_FALSE(screen.container->isMenuVisible());
    }
}

TEST(HandedScreensTest, ARowWithoutAScreenOnlyClosesTheMenu)
{
    MenuOnScreen screen(false);
    ui::ViewController *before = screen.content();
    // In this menu section 2 row 0 has no screen. The pick must close the menu and keep the same
    // content object.
    screen.pick(2, 0);
    EXPECT_FALSE(screen.container->isMenuVisible());
    EXPECT_EQ(screen.content(), before);
}

TEST(HandedScreensTest, TheDownloadsRowShowsTheBadgeOfTheHandedDownloadsScreen)
{
    MenuOnScreen screen;
    screen.container->presentMenuViewController();
    EXPECT_EQ(screen.badge(), "");
    ui::TabBarItem::of(&screen.downloads)->setBadgeValue(QStringLiteral("3"));
    EXPECT_EQ(screen.badge(), "3");
    // A badge on another handed screen must not reach the downloads row.
    ui::TabBarItem::of(&screen.featured)->setBadgeValue(QStringLiteral("5"));
    EXPECT_EQ(screen.badge(), "3") << "only the downloads screen counts";
    // An empty QString clears the badge, which then reads back as empty.
    ui::TabBarItem::of(&screen.downloads)->setBadgeValue(QString());
    EXPECT_EQ(screen.badge(), "");
}

TEST(HandedScreensTest, TheFeaturedContainerShowsTheTwoScreensItWasHanded)
{
    ui::Application application;
    const testsupport::OwnSkins skins;
    ui::ViewController home, charts;
    MainSegmentedView container(&home, &charts, skins.skins);
    // The view is loaded before anything about the container is read.
    container.view();
    EXPECT_EQ(container.viewControllers(), (QList<ui::ViewController *>{&home, &charts}));
    EXPECT_EQ(container.selectedViewController(), &home);
    EXPECT_EQ(container.segmentedControl()->titleForSegment(1), "Top Charts");
}

TEST(HandedScreensTest, TheSearchContainerBorrowsTheScreensItWasHandedOrMakesItsOwnFromTheServices)
{
    ui::Application application;
    const testsupport::OwnSkins skins;
    ui::ViewController songs, albums;
    // Borrowing: its list must be the handed pointers, in the order given.
    SearchSegmentedController borrowing(&songs, &albums, skins.skins);
    borrowing.view();
    EXPECT_EQ(borrowing.viewControllers(), (QList<ui::ViewController *>{&songs, &albums}));

    testsupport::FakeAppServices services;
    // The queue is put into the services so the owning container's own song search can be checked
    // against it.
    DownloadQueue downloads(services.settings());
    services.downloads = &downloads;
    SearchSegmentedController owning(services);
    owning.view();
    const QList<ui::ViewController *> own = owning.viewControllers();
    ASSERT_EQ(own.size(), 2);
    // The first own screen must be a song search and the second an album search.
    auto *search = qobject_cast<SearchViewController *>(own[0]);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->downloadQueue(), &downloads) << "the own song search hands its downloads to the services' queue";
    EXPECT_NE(qobject_cast<AlbumSearchController *>(own[1]), nullptr);
}

} // namespace
