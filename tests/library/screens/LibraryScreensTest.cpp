/*
 * Runs the launched application's library screens from a library built from real tagged MP3 files
 * with covers. The library is opened from the side menu under a given skin and scanned. The first
 * test walks the artist, album and song lists, the other tabs, the file search with its sheet, and
 * the music folder screen at three window sizes. The second test taps a song and checks that the
 * shared player controller receives that album's queue at the tapped row and is presented over the
 * tab. Pictures are saved only when MELODRIFT_SCREENSHOTS names a folder. TearDown records the
 * Dark skin and resets the tab bar appearance, so the next launch starts from the same look.
 */
#include "support/LaunchFixture.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "library/ScanCoordinator.h"
#include "library/MusicManageViewController.h"
#include "library/MusicPlayerViewController.h"
#include "library/lists/AlbumHeaderView.h"
#include "library/lists/AlbumTableController.h"
#include "library/lists/ArtistTableController.h"
#include "library/lists/FileTableController.h"
#include "library/lists/PictureView.h"
#include "library/lists/PlayQueue.h"
#include "library/lists/LibraryTabBarController.h"
#include "library/lists/SongTableController.h"
#include "library/lists/SpinningDiscView.h"
#include "shell/FrostedMenuViewController.h"

#include "services/SkinManager.h"
#include "ui/DialogHook.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/SideMenuContainer.h"
#include "ui/TabBar.h"
#include "ui/TabBarController.h"
#include "ui/TableView.h"
#include "ui/Window.h"

#include <QDir>

namespace {

using testsupport::Mp3Fixture;
using testsupport::Mp3Spec;

// A small library scanned from real files with covers: three artists, four albums, a dozen songs.
void writeLibrary(const QString &folder)
{
    struct Record {
        const char *artist;
        const char *album;
        QStringList titles;
    };
    // Four albums and twelve titles by three artists. "Bèta" and "Bell tower" are the two titles
    // the file search for "be" later finds.
    const std::vector<Record> records{
        {"Northern Lights", "Polar Night", {"Aurora", "Snowfield", "Long Dark", "Thaw"}},
        {"Northern Lights", "Midsummer", {"Bell tower", QStringLiteral("B\u00e8ta"), "Sunrise at Two"}},
        {"The Quiet Engines", "Static", {"Signal", "Noise Floor", "Carrier"}},
        {"Ada Moreno", "Luz", {"Abel", "Candela"}},
    };
    // Each album draws its cover from the next seed (8, 9, 10, 11), so albums differ while all
    // songs of one album share a cover.
    quint32 seed = 7;
    for (const Record &record : records) {
        const QImage cover = Mp3Fixture::artworkImage(300, ++seed);
        // Track numbers restart at 1 for each album.
        unsigned track = 0;
        for (const QString &title : record.titles) {
            Mp3Spec spec{.seconds = 1,
                         .title = title,
                         .artist = QString::fromUtf8(record.artist),
                         .album = QString::fromUtf8(record.album),
                         .year = 2020,
                         .track = ++track,
                         .coverImage = cover};
            // Files are named after their titles, for example "Long Dark.mp3". An ASSERT here
            // returns only from writeLibrary, but the failure is still recorded.
            ASSERT_TRUE(Mp3Fixture::write(QStringLiteral("%1/%2.mp3").arg(folder, title), spec));
        }
    }
}

class LibraryScreensTest : public LaunchFixture {
protected:
    // The skin is recorded before launch, so the application starts dressed in it.
    void open(const QString &skinName)
    {
        recordSkin(skinName);
        launch();
        container = qobject_cast<ui::SideMenuContainer *>(delegate->window()->rootViewController());
        ASSERT_NE(container, nullptr);
        auto *menu = qobject_cast<FrostedMenuViewController *>(container->menuViewController());
        container->presentMenuViewController();
        // Choosing row 0 of section 1 in the side menu opens the library, after which its tab
        // controller can be read.
        menu->didSelectRow(*menu->tableView(), ui::IndexPath::forRow(0, 1));
        library = qobject_cast<LibraryTabBarController *>(delegate->libraryTab());
        ASSERT_NE(library, nullptr);
    }

    void TearDown() override
    {
        LaunchFixture::TearDown();
        recordSkin("Dark");
        // A real skin change restarts the process; here the next launch must not inherit the look.
        ui::TabBar::appearance() = {};
    }

    ui::NavigationController *tab(int index) const
    {
        // The tab's root is expected to be a navigation controller; anything else gives null.
        return qobject_cast<ui::NavigationController *>(library->tabBarController()->viewControllers().at(index));
    }

    // Saves a picture of the window when MELODRIFT_SCREENSHOTS names a folder, for a person to look at.
    void saveScreenshot(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("MELODRIFT_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // The predicate is never true, so this just waits the full 600 ms before the window is
        // grabbed.
        testsupport::waitUntil([] { return false; }, 600);
        delegate->window()->grab().save(folder + "/" + name + ".png");
    }

    LibraryTabBarController *library = nullptr;
    ui::SideMenuContainer *container = nullptr;
};

TEST_F(LibraryScreensTest, aScannedLibraryBrowsesFromArtistToAlbumToSongsAtEverySizeAndSkin)
{
    freshInstallation();
    QDir().mkpath(musicFolder());
    writeLibrary(musicFolder());
    for (const QString &skinName : QStringList{"Dark", "iTunes"}) {
        open(skinName);
        // Only the Dark pass starts a scan. The iTunes pass runs over the library that scan
        // stored.
        if (skinName == "Dark") {
            // The count is taken first, so the wait ends on a scan that finished after this call,
            // within 60 seconds.
            const int scans = delegate->scanCoordinator().finishedCount();
            delegate->libraryScanner();
            ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->scanCoordinator().finishedCount() > scans; }, 60000));
        }
        ArtistTableController *artists = library->artistList();
        ASSERT_TRUE(testsupport::waitUntil([&] { return artists->tableView()->numberOfRowsInSection(0) == 3; }));

        for (const QSize size : {QSize(320, 568), QSize(768, 1024), QSize(1280, 760)}) {
            const QString suffix = QStringLiteral("%1-%2x%3").arg(skinName).arg(size.width()).arg(size.height());
            delegate->window()->resize(size);
            library->tabBarController()->setSelectedIndex(0);
            saveScreenshot("artists-" + suffix);

            // The artists come in the order Ada Moreno, Northern Lights, The Quiet Engines, so row
            // 1 is Northern Lights and its two albums.
            artists->didSelectRow(*artists->tableView(), ui::IndexPath::forRow(1, 0));
            auto *albums = qobject_cast<AlbumTableController *>(tab(0)->topViewController());
            ASSERT_NE(albums, nullptr);
            EXPECT_EQ(albums->title(), "Northern Lights");
            EXPECT_EQ(albums->tableView()->numberOfRowsInSection(0), 2);
            saveScreenshot("artist-albums-" + suffix);

            // Of Midsummer and Polar Night, row 1 is Polar Night with its four songs.
            albums->didSelectRow(*albums->tableView(), ui::IndexPath::forRow(1, 0));
            auto *songs = qobject_cast<SongTableController *>(tab(0)->topViewController());
            ASSERT_NE(songs, nullptr);
            EXPECT_EQ(songs->tableView()->numberOfRowsInSection(0), 4);
            AlbumHeaderView *header = songs->header();
            ASSERT_NE(header, nullptr);
            EXPECT_FALSE(header->background()->image().isNull()) << "the scan stored a blurred cover";
            EXPECT_TRUE(header->disc()->isSpinning());
            // The names stand whole and centred in the window.
            const QRect names = header->albumLabel()->geometry();
            EXPECT_GE(names.left(), 0);
            EXPECT_LE(names.right(), header->width());
            EXPECT_NEAR(names.center().x(), header->width() / 2, 1);
            EXPECT_EQ(header->albumLabel()->text(), "Polar Night");
            const QColor barTint = tab(0)->navigationBar()->barTintColor();
            // The bar takes the album's colour at 0.8 alpha, give or take 0.01.
            EXPECT_NEAR(barTint.alphaF(), 0.8, 0.01) << "the bar takes the album's colour";
            saveScreenshot("album-songs-" + suffix);
            // Each call to moveDisc moves the disc's target to the other place: the first call
            // away from the album view, the second back onto it.
            header->moveDisc();
            EXPECT_NE(header->discTarget(), header->albumView()->geometry());
            header->moveDisc();
            EXPECT_EQ(header->discTarget(), header->albumView()->geometry());
            // Returns to the artist list, so the next size starts from the root again.
            tab(0)->popToRootViewController(false);

            for (int index : {1, 2, 3}) {
                library->tabBarController()->setSelectedIndex(index);
                saveScreenshot(QStringLiteral("tab%1-").arg(index) + suffix);
            }
            auto *files = qobject_cast<FileTableController *>(tab(3)->topViewController());
            // "be" matches two files, and row 1 is Bèta, whose sheet title names its album.
            files->searchBar()->setText("be");
            EXPECT_EQ(files->tableView()->numberOfRowsInSection(0), 2);
            saveScreenshot("files-search-" + suffix);
            files->accessoryButtonTapped(*files->tableView(), ui::IndexPath::forRow(1, 0));
            ASSERT_EQ(ui::DialogHook::instance().last()->title, QStringLiteral("B\u00e8ta - Midsummer"));
            saveScreenshot("files-sheet-" + suffix);
            // Answering the sheet leaves no dialog open, and clearing the search restores the full
            // list for the next size.
            ASSERT_TRUE(ui::DialogHook::instance().pressButton(2));
            files->searchBar()->setText("");
        }
        // The music folder screen, which no menu row shows, in the side menu's place for a look.
        container->setContentViewController(std::make_unique<ui::NavigationController>(delegate->musicManageViewController()));
        auto *folder = qobject_cast<MusicManageViewController *>(delegate->musicManageViewController());
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->fileList().size(), 12);
        // Every row's cell is asked for, then the test waits until the last row's path has its
        // file info.
        for (int row = 0; row < 12; ++row)
            folder->tableView()->dataSource()->cellForRow(*folder->tableView(), ui::IndexPath::forRow(row, 0));
        ASSERT_TRUE(testsupport::waitUntil([&] { return folder->infoForPath(folder->pathAtRow(11)) != nullptr; }));
        // The music folder screen is pictured only at phone size.
        delegate->window()->resize(320, 568);
        saveScreenshot("music-folder-" + skinName + "-320x568");
    }
}

} // namespace

namespace {

TEST_F(LibraryScreensTest, aSongTapHandsTheAlbumToTheRealPlayerAndBringsItsScreenUp)
{
    freshInstallation();
    QDir().mkpath(musicFolder());
    writeLibrary(musicFolder());
    open("Dark");
    delegate->setPlayerControls(nullptr); // the application's own player
    const int scans = delegate->scanCoordinator().finishedCount();
    delegate->libraryScanner();
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->scanCoordinator().finishedCount() > scans; }, 60000));
    ArtistTableController *artists = library->artistList();
    ASSERT_TRUE(testsupport::waitUntil([&] { return artists->tableView()->numberOfRowsInSection(0) == 3; }));

    artists->didSelectRow(*artists->tableView(), ui::IndexPath::forRow(1, 0));
    auto *albums = qobject_cast<AlbumTableController *>(tab(0)->topViewController());
    ASSERT_NE(albums, nullptr);
    // The Northern Lights album at row 1 is Polar Night again.
    albums->didSelectRow(*albums->tableView(), ui::IndexPath::forRow(1, 0));
    auto *songs = qobject_cast<SongTableController *>(tab(0)->topViewController());
    ASSERT_NE(songs, nullptr);
    // Row 2 of Polar Night is track 3, "Long Dark".
    songs->didSelectRow(*songs->tableView(), ui::IndexPath::forRow(2, 0));

    MusicPlayerViewController *shared = delegate->musicPlayerViewController();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(tab(0)->presentedViewController(), shared);
    // The player starts at index 2 of the whole album's queue, not at a one-song queue.
    EXPECT_EQ(shared->currentSong(), 2);
    // The player's path at index 2 must match the queue the song list builds for row 2.
    EXPECT_EQ(shared->arrayOfSongs().value(2), songs->queueForRow(2).paths().value(2));
    EXPECT_TRUE(shared->arrayOfSongs().value(2).endsWith("/Long Dark.mp3"));
    saveScreenshot("player-from-album-Dark-320x568");
}

} // namespace
