/*
 * Launches a fresh installation, opens the side menu and picks its library row, then checks the
 * library tab bar that results. The checks cover the tabs and which one carries the menu button,
 * that button reopening the side menu, the now-playing button following the player's playing flag,
 * a separately built tablet tab shell with lists of its own, and the Files list, whose first row
 * rescans while the others queue songs. SetUp leaves container and library set for every test. The
 * tests set the fixture's player playing flag and read what it recorded.
 */
#include "support/LaunchFixture.h"
#include "support/Wait.h"

#include "catalogue/DownloadManager.h"
#include "common/AppServices.h"
#include "library/ScanCoordinator.h"
#include "library/lists/ArtistTableController.h"
#include "library/lists/FileTableController.h"
#include "library/lists/LibraryTabBarController.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Song.h"
#include "services/Analytics.h"
#include "store/ManagedObjectContext.h"
#include "library/lists/AlbumTableController.h"
#include "library/lists/SongTableController.h"
#include "shell/FrostedMenuViewController.h"
#include "shell/iPadTabController.h"

#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/IndexPath.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/SideMenuContainer.h"
#include "ui/TabBar.h"
#include "ui/TabBarController.h"
#include "ui/TabBarItem.h"
#include "ui/TableView.h"
#include "ui/Window.h"

namespace {

class LibraryTabScreenTest : public LaunchFixture {
protected:
    void SetUp() override
    {
        // A fresh installation means the library starts empty, which the first test relies on when
        // it expects no artist rows.
        freshInstallation();
        launch();
        // The window's root must be the side-menu container; a failed ASSERT in SetUp stops the
        // test before its body can touch a null pointer.
        container = qobject_cast<ui::SideMenuContainer *>(delegate->window()->rootViewController());
        ASSERT_NE(container, nullptr);
        auto *menu = qobject_cast<FrostedMenuViewController *>(container->menuViewController());
        ASSERT_NE(menu, nullptr);
        // The menu is shown first, as a user would see it, and then row 0 of section 1 of its
        // table is selected to reach the library.
        container->presentMenuViewController();
        menu->didSelectRow(*menu->tableView(), ui::IndexPath::forRow(0, 1));
        // The library tab is read only after that selection, so SetUp fails here if the delegate
        // gives back no controller of this type.
        library = qobject_cast<LibraryTabBarController *>(delegate->libraryTab());
        ASSERT_NE(library, nullptr);
    }

    // Both pointers are set by SetUp for every test, and a test body runs only when SetUp found
    // them non-null.
    ui::SideMenuContainer *container = nullptr;
    LibraryTabBarController *library = nullptr;
};

TEST_F(LibraryTabScreenTest, opensOnTheArtistsTabOfFourAndOnlyArtistsCarriesTheMenuButton)
{
    ui::TabBarController *tabs = library->tabBarController();
    ASSERT_NE(tabs, nullptr);
    // Asserted so that the loop and the title comparison below run over exactly four tabs.
    ASSERT_EQ(tabs->viewControllers().size(), 4);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    QStringList titles;
    for (ui::ViewController *tab : tabs->viewControllers()) {
        titles << ui::TabBarItem::of(tab)->title();
        EXPECT_FALSE(ui::TabBarItem::of(tab)->image().isNull()) << titles.last().toStdString();
        auto *navigation = qobject_cast<ui::NavigationController *>(tab);
        ASSERT_NE(navigation, nullptr);
        const bool hasMenu = navigation->topViewController()->navigationItem()->leftBarButtonItem() != nullptr;
        // Comparing the flag with the title check tests both directions: Artists without a button
        // fails, and any other tab with one fails too.
        EXPECT_EQ(hasMenu, titles.last() == "Artists") << titles.last().toStdString();
        EXPECT_NE(tab, library->genreNavigation());
    }
    EXPECT_EQ(titles, QStringList({"Artists", "Albums", "Songs", "Files"}));
    // No rows, because SetUp started from a fresh installation with nothing in the library.
    EXPECT_EQ(library->artistList()->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(library->artistList()->view()->isVisible());
    // Its appearance was reported to the analytics of the services it was handed.
    EXPECT_EQ(delegate->services().analytics().recordedScreenViews().count("Library"), 1);
}

TEST_F(LibraryTabScreenTest, theArtistsMenuButtonLeadsBackToTheSideMenu)
{
    // The menu is hidden once SetUp's selection has gone through, so only the click below can make
    // it visible again.
    ASSERT_FALSE(container->isMenuVisible());
    ui::BarButtonItem *item = library->artistList()->navigationItem()->leftBarButtonItem();
    ASSERT_NE(item, nullptr);
    // The bar item's custom view is a button, and clicking that button tests the wiring a user
    // actually touches.
    auto *button = qobject_cast<ui::Button *>(item->customView());
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_TRUE(container->isMenuVisible());
}

TEST_F(LibraryTabScreenTest, theNowPlayingButtonShowsOnlyWhileThePlayerPlays)
{
    ArtistTableController *artists = library->artistList();
    EXPECT_EQ(artists->navigationItem()->rightBarButtonItem(), nullptr);
    // After each change of the flag the test calls viewDidAppear, because that is where the list
    // picks its right item; the expected item is the list's own barNowPlayingButtonItem.
    player.playing = true;
    artists->viewDidAppear(false);
    EXPECT_EQ(artists->navigationItem()->rightBarButtonItem(), artists->barNowPlayingButtonItem());
    player.playing = false;
    artists->viewDidAppear(false);
    EXPECT_EQ(artists->navigationItem()->rightBarButtonItem(), nullptr);
}

TEST_F(LibraryTabScreenTest, thePadTabShellShowsItsOwnLibraryListsWithTheMenuButtonOnArtists)
{
    // The shell is built straight from the delegate's services, away from the side-menu route used
    // in SetUp; 768 by 1024 gives it a tablet-sized view.
    iPadTabController shell(delegate->services());
    shell.view()->resize(768, 1024);
    const QList<ui::ViewController *> tabs = shell.tabBarControllers()->viewControllers();
    // Seven tabs: index 2 holds a downloads list and indexes 3 to 6 hold the artists, albums,
    // songs and files lists; indexes 0 and 1 are not checked.
    ASSERT_EQ(tabs.size(), 7);
    // Returns null for a tab that is not a navigation controller, so that the casts below report a
    // failure for it.
    auto rootOf = [&](int index) {
        auto *navigation = qobject_cast<ui::NavigationController *>(tabs.at(index));
        return navigation ? navigation->topViewController() : nullptr;
    };
    auto *artists = qobject_cast<ArtistTableController *>(rootOf(3));
    ASSERT_NE(artists, nullptr);
    EXPECT_NE(artists, library->artistList()) << "the shell's lists are its own";
    EXPECT_NE(artists->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_NE(qobject_cast<AlbumTableController *>(rootOf(4)), nullptr);
    EXPECT_NE(qobject_cast<SongTableController *>(rootOf(5)), nullptr);
    EXPECT_NE(qobject_cast<FileTableController *>(rootOf(6)), nullptr);
    // The albums list has no menu button; only the artists list carries one.
    EXPECT_EQ(rootOf(4)->navigationItem()->leftBarButtonItem(), nullptr);
    auto *downloads = qobject_cast<DownloadManager *>(rootOf(2));
    ASSERT_NE(downloads, nullptr);
    EXPECT_NE(downloads, delegate->downloadManager()) << "a list of its own";
    // The shell's downloads list is a separate object, yet its queue must be the delegate's very
    // queue, compared by address.
    EXPECT_EQ(&downloads->queue(), delegate->downloadQueue()) << "on the shared downloads";
    for (ui::ViewController *tab : tabs)
        EXPECT_NE(tab, shell.genreNavigation());
}

TEST_F(LibraryTabScreenTest, theFirstFileRowRescansAndAnyOtherPlaysEverySongFromItself)
{
    store::ManagedObjectContext &context = *delegate->managedObjectContext();
    auto *artist = context.insertNewObject<Artist>("Artist");
    artist->setName("Band");
    auto *album = context.insertNewObject<Album>("Album");
    album->setName("Record");
    album->setArtist(artist);
    // Three songs of one title tie on the sort key.
    for (const char *name : {"Same", "Same", "Same", "Other"}) {
        auto *song = context.insertNewObject<Song>("Song");
        song->setName(name);
        // The number appended is the count of inserted objects, which grows by one with each song,
        // so the three songs named Same get distinct paths.
        song->setSongPath(QStringLiteral("%1/%2-%3.mp3").arg(musicFolder(), name).arg(context.insertedObjects().size()));
        song->setAlbum(album);
        song->setArtist(artist);
    }
    // Saved before the Files list is read, so that the list can fetch the four songs.
    ASSERT_TRUE(context.save());

    auto *files = qobject_cast<ui::NavigationController *>(library->tabBarController()->viewControllers().at(3));
    auto *list = qobject_cast<FileTableController *>(files->topViewController());
    ASSERT_NE(list, nullptr);
    library->tabBarController()->setSelectedIndex(3);
    ui::TableView &table = *list->tableView();
    // Asserted so that rows 0 to 3 tapped below are in range.
    ASSERT_EQ(table.numberOfRowsInSection(0), 4);

    // Counting finished scans before the tap lets the wait tell the rescan this tap starts from
    // scans that ended during launch.
    const int scansBefore = delegate->scanCoordinator().finishedCount();
    list->didSelectRow(table, ui::IndexPath::forRow(0, 0));
    // No player call at all: the first row only rescans.
    EXPECT_TRUE(player.calls.isEmpty());
    EXPECT_TRUE(testsupport::waitUntil([&] { return delegate->scanCoordinator().finishedCount() > scansBefore; }));

    // Each song row queues all four songs and starts at the tapped row; the song and the path at
    // that index must be the row's own, which catches an order where the tied titles resolve
    // differently in the list and in the queue.
    for (int row = 1; row < 4; ++row) {
        list->didSelectRow(table, ui::IndexPath::forRow(row, 0));
        ASSERT_EQ(player.queuedIndex, row);
        ASSERT_EQ(player.queuedSongs.size(), 4u);
        EXPECT_EQ(player.queuedSongs[std::size_t(row)], list->songAtRow(row));
        EXPECT_EQ(player.queuedPaths[row], list->songAtRow(row)->songPath());
    }
    // One initWithArray for each tap of rows 1 to 3, and none for row 0.
    EXPECT_EQ(player.calls.count("initWithArray"), 3);
}

} // namespace
