/*
 * Exercises the artist, album, song, file and genre lists, each built by open on the fixture's one
 * context. Rows are read through each table's data source and cells. The store is then changed
 * from a background context, and the merged change must reach rows, counts and visible cells.
 * Other tests check the album head's parallax arithmetic, play queues when sort keys tie, rows
 * letting go of covers, genre navigation, and an unreadable store.
 */
#include "ListFixture.h"

#include "support/LogCapture.h"
#include "library/lists/AlbumTableController.h"
#include "library/lists/ArtistTableController.h"
#include "library/lists/FileTableController.h"
#include "library/lists/GenreTableController.h"
#include "library/lists/LibraryArtistCell.h"
#include "library/lists/LibrarySongTwoCell.h"
#include "library/lists/PictureView.h"
#include "library/lists/PlayQueue.h"
#include "library/lists/SongTableController.h"

#include "store/FetchedResultsController.h"
#include "ui/Label.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/ParallaxBackground.h"

#include <QFile>
#include <QTest>
#include <QWheelEvent>

#include <sqlite3.h>

#include <functional>

namespace {

// Reads a row by its "name" key, so one helper serves every entity.
QString nameAt(LibraryListController &list, int row)
{
    return list.objectAtRow(row)->valueForKey(QStringLiteral("name")).toString();
}

QStringList names(LibraryListController &list)
{
    QStringList shown;
    for (int row = 0; row < list.tableView()->numberOfRowsInSection(0); ++row)
        shown << nameAt(list, row);
    return shown;
}

class LibraryListsTest : public ListFixture {
protected:
    // Two artists, one album name shared between them, songs out of name and track order, and an
    // album that has lost its songs.
    void SetUp() override
    {
        Artist *zed = artist("Zed");
        abba = artist("Abba");
        Album *zedGold = album("Gold", zed);
        abbaGold = album("Gold", abba);
        Album *arrival = album("Arrival", abba);
        album("Empty", abba);
        // "Waterloo" is saved as track 2 before "Mamma Mia" as track 1, so track order cannot come
        // from insertion order.
        song("Waterloo", abbaGold, 2);
        song("Mamma Mia", abbaGold, 1);
        song("Fernando", arrival, 1);
        song("Zebra", zedGold, 1);
        // These genres have no songs; only the last test links one.
        auto *rock = context().insertNewObject<Genre>(QStringLiteral("Genre"));
        rock->setName("Rock");
        auto *jazz = context().insertNewObject<Genre>(QStringLiteral("Genre"));
        jazz->setName("Jazz");
        save();
    }

    // setUp runs before the view is resized, so a list gets its artist or album before it lays out
    // rows.
    template <typename List>
    std::unique_ptr<List> open(const std::function<void(List &)> &setUp = {})
    {
        auto list = std::make_unique<List>(services);
        list->setManagedObjectContext(&context());
        if (setUp)
            setUp(*list);
        list->view()->resize(320, 568);
        return list;
    }

    Album *abbaGold = nullptr;
    Artist *abba = nullptr;
};

TEST_F(LibraryListsTest, eachListShowsItsEntityFilteredAndSorted)
{
    struct Case {
        const char *list;
        std::function<std::unique_ptr<LibraryListController>()> make;
        QStringList expected;
    };
    // "Gold" appears twice among all albums, once per artist. Abba's own list keeps "Empty" though
    // it has no songs, and an album's songs come by track.
    const std::vector<Case> cases{
        {"artists", [&] { return open<ArtistTableController>(); }, {"Abba", "Zed"}},
        {"albums", [&] { return open<AlbumTableController>(); }, {"Arrival", "Empty", "Gold", "Gold"}},
        {"albums of an artist",
         [&] { return open<AlbumTableController>([&](auto &l) { l.setupWithArtists(abba); }); },
         {"Arrival", "Empty", "Gold"}},
        {"songs", [&] { return open<SongTableController>(); }, {"Fernando", "Mamma Mia", "Waterloo", "Zebra"}},
        {"songs of an album, by track",
         [&] { return open<SongTableController>([&](auto &l) { l.setAlbum(abbaGold); }); },
         {"Mamma Mia", "Waterloo"}},
        {"files", [&] { return open<FileTableController>(); }, {"Fernando", "Mamma Mia", "Waterloo", "Zebra"}},
        {"genres", [&] { return open<GenreTableController>(); }, {"Jazz", "Rock"}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<LibraryListController> list = c.make();
        EXPECT_EQ(names(*list), c.expected) << c.list;
    }
}

TEST_F(LibraryListsTest, artistRowsFrameTheirCountsAndCountOnlyAlbumsWithSongs)
{
    auto artists = open<ArtistTableController>();
    ui::TableView &table = *artists->tableView();
    auto cell = table.dataSource()->cellForRow(table, ui::IndexPath::forRow(0, 0));
    auto *artistCell = qobject_cast<LibraryArtistCell *>(cell.get());
    ASSERT_NE(artistCell, nullptr);
    EXPECT_EQ(artistCell->artistLabel()->text(), "Abba");
    // Abba has three albums, one of them empty, and three songs.
    EXPECT_EQ(artistCell->contentsText(), QStringLiteral("\b2\b albums, \b3\b songs"));
    EXPECT_EQ(artistCell->contentsLabel()->text(), "2 albums, 3 songs");
    EXPECT_FALSE(artistCell->profileImage()->image().isNull()) << "no address: the placeholder stays";

    // With this profile address, the rebuilt cell's image is null rather than the placeholder.
    abba->setProfileImage("ArtistImageError");
    save();
    cell = table.dataSource()->cellForRow(table, ui::IndexPath::forRow(0, 0));
    EXPECT_TRUE(qobject_cast<LibraryArtistCell *>(cell.get())->profileImage()->image().isNull());
}

TEST_F(LibraryListsTest, fileListCountsTheOtherSongsOfAnArtistAndOfAnAlbum)
{
    auto files = open<FileTableController>();
    // Each count leaves out the song itself: Abba has 3 songs and gives "2", Gold has 2 and gives
    // "1", and Fernando's album "Arrival" has only Fernando, so it gives "0".
    EXPECT_EQ(files->getSongCount(abba), "2");
    EXPECT_EQ(files->getAlbumCount(abbaGold), "1");
    auto *fernando = dynamic_cast<Song *>(files->objectAtRow(0));
    EXPECT_EQ(files->getAlbumCount(fernando->album()), "0");
}

TEST_F(LibraryListsTest, albumSongsAreTrackCellsAndAnUpdateRefillsTheRow)
{
    auto songs = open<SongTableController>([&](auto &l) { l.setAlbum(abbaGold); });
    ui::TableView &table = *songs->tableView();
    table.show();
    ASSERT_NE(songs->header(), nullptr);
    auto *first = qobject_cast<LibrarySongTwoCell *>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->songLabel()->text(), "Mamma Mia");
    EXPECT_EQ(first->trackLabel()->text(), "1");

    // Only the duration changes elsewhere, yet the visible cell must be refilled, not just
    // recounted.
    saveInBackground([](store::ManagedObjectContext &background) {
        auto found = background.executeFetchRequest(
            store::FetchRequest("Song", store::Predicate::equal("name", QStringLiteral("Mamma Mia"))));
        ASSERT_TRUE(found && found->size() == 1);
        dynamic_cast<Song *>(found->front())->setDuration("4:44");
    });
    auto *refilled = qobject_cast<LibrarySongTwoCell *>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_NE(refilled, nullptr);
    EXPECT_EQ(refilled->durationLabel()->text(), "4:44");
}

TEST_F(LibraryListsTest, anAlbumsHeadIsTheParallaxBackgroundOfItsList)
{
    auto songs = open<SongTableController>([&](auto &l) { l.setAlbum(abbaGold); });
    ui::TableView &table = *songs->tableView();
    table.resize(320, 568);
    table.show();
    AlbumHeaderView *header = songs->header();
    ASSERT_NE(header, nullptr);
    const ui::ParallaxBackground *parallax = ui::ParallaxBackground::of(table);
    ASSERT_NE(parallax, nullptr) << "the album's head is a plain table header";
    EXPECT_EQ(parallax->parallaxBackgroundView(), header);
    // The window is 210 high, so the first row's top sits at 210, and a separate table header view
    // holds that space.
    EXPECT_EQ(parallax->windowHeight(), 210);
    EXPECT_EQ(parallax->dragDistanceLimit(), 0);
    EXPECT_EQ(parallax->parallaxFactor(), 0.55);
    ASSERT_NE(table.tableHeaderView(), nullptr);
    EXPECT_NE(table.tableHeaderView(), header);
    EXPECT_EQ(table.rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).top(), 210) << "the rows start below the window";
    table.resize(1000, 568);
    EXPECT_EQ(header->width(), table.viewport()->width()) << "the head spans a wider list";

    // The wheel turned up at the top pulls the rows down; the head follows at under half their pace.
    QWheelEvent pull(QPointF(160, 300), table.viewport()->mapToGlobal(QPointF(160, 300)), QPoint(), QPoint(0, 30 * 8),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // An angle delta of 240 pulls the rows 40 points. The container moves 40 × 0.55 = 22, so the
    // head shows 40 − 22 = 18 points of movement.
    QCoreApplication::sendEvent(table.viewport(), &pull);
    EXPECT_EQ(parallax->contentOffset(), -40);
    EXPECT_EQ(parallax->containerContentOffset(), 22) << "a 40-point pull moves the head 18 points";

    // The head's disc takes a click where it shows.
    ui::Button *disc = header->discButton();
    const QPoint onDisc = disc->mapTo(&table, disc->rect().center());
    // The disc must be the topmost child at its own centre, so nothing in the table covers it.
    EXPECT_EQ(table.childAt(onDisc), disc);
    QTest::mouseClick(disc, Qt::LeftButton);
    // After the click, the disc's target no longer equals the album view's frame.
    EXPECT_NE(header->discTarget(), header->albumView()->geometry()) << "the disc slides out";
}

TEST_F(LibraryListsTest, aSongSavedElsewhereFadesInAndRefillsItsArtistsCounts)
{
    auto artists = open<ArtistTableController>();
    ui::TableView &table = *artists->tableView();
    table.show();
    // One save adds a song to Abba's "Arrival" and a new artist. The merge must place "Blondie"
    // between the two artists, and Abba's row must read 4 songs while its albums stay at 2.
    saveInBackground([](store::ManagedObjectContext &background) {
        auto found = background.executeFetchRequest(
            store::FetchRequest("Album", store::Predicate::equal("name", QStringLiteral("Arrival"))));
        ASSERT_TRUE(found && found->size() == 1);
        auto *album = dynamic_cast<Album *>(found->front());
        auto *song = background.insertNewObject<Song>("Song");
        song->setName("Dancing Queen");
        song->setAlbum(album);
        song->setArtist(album->artist());
        auto *newcomer = background.insertNewObject<Artist>("Artist");
        newcomer->setName("Blondie");
    });
    EXPECT_EQ(names(*artists), QStringList({"Abba", "Blondie", "Zed"}));
    auto *abbaRow = qobject_cast<LibraryArtistCell *>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_NE(abbaRow, nullptr);
    EXPECT_EQ(abbaRow->contentsText(), QStringLiteral("\b2\b albums, \b4\b songs"));
}

TEST_F(LibraryListsTest, tiedSortKeysStillQueueTheTappedSong)
{
    // Untagged files all have track 0; equal titles tie on the name.
    Album *bootleg = album("Bootleg", abba);
    // Alternating names give three "Intro" and three "Untitled", all on track 0, so both track and
    // name tie.
    for (int i = 0; i < 6; ++i)
        song(i % 2 ? "Untitled" : "Intro", bootleg, 0);
    save();
    auto albumSongs = open<SongTableController>([&](auto &l) { l.setAlbum(bootleg); });
    auto allSongs = open<SongTableController>();
    auto files = open<FileTableController>();
    for (LibraryListController *list : {static_cast<LibraryListController *>(albumSongs.get()),
                                        static_cast<LibraryListController *>(allSongs.get()),
                                        static_cast<LibraryListController *>(files.get())}) {
        const int rows = list->tableView()->numberOfRowsInSection(0);
        for (int row = 0; row < rows; ++row) {
            // For each row of each list, the queue must start at that row and hold the songs in
            // the table's order. Its paths run parallel to the songs, and its path is the tapped
            // song's.
            const PlayQueue queue = PlayQueue::fromResults(*list->fetchedResultsController(), row);
            ASSERT_EQ(queue.index, row);
            const std::vector<Song *> songs = queue.songs();
            const QStringList paths = queue.paths();
            ASSERT_EQ(int(songs.size()), rows);
            EXPECT_EQ(songs[std::size_t(row)], list->objectAtRow(row)) << row;
            EXPECT_EQ(paths[row], songs[std::size_t(row)]->songPath());
            EXPECT_EQ(queue.path, paths[row]) << "the tapped song's file";
        }
    }
}

TEST_F(LibraryListsTest, aStoreThatCannotBeReadLeavesTheListEmptyAndSaysWhy)
{
    {
        sqlite3 *db = nullptr;
        // Opens the library file directly and drops the Song table, so the list's fetch fails.
        ASSERT_EQ(sqlite3_open(library.path().toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "DROP TABLE \"Song\"", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    testsupport::LogCapture log;
    auto songs = open<SongTableController>();
    EXPECT_EQ(songs->tableView()->numberOfRowsInSection(0), 0);
    // The failed fetch must log exactly one "Unresolved error" line.
    EXPECT_TRUE(log.lines().filter("Unresolved error").size() == 1) << log.lines().join("\n").toStdString();
}

} // namespace

namespace {

TEST_F(LibraryListsTest, aLongListChangedBeforeItsLastRowsAreReadShowsTheRightRows)
{
    Album *big = album("Big", abba);
    // Three-digit zero padding makes the names sort in number order. With the four fixture songs,
    // that gives 154 rows.
    for (int i = 0; i < 150; ++i)
        song(QStringLiteral("Track %1").arg(i, 3, 10, QLatin1Char('0')), big, i);
    save();
    auto files = open<FileTableController>();
    ui::TableView &table = *files->tableView();
    table.show();
    ASSERT_EQ(table.numberOfRowsInSection(0), 154);
    // Before the event loop reads the rest of the list, a song far down goes.
    saveInBackground([](store::ManagedObjectContext &background) {
        auto found = background.executeFetchRequest(
            store::FetchRequest("Song", store::Predicate::equal("name", QStringLiteral("Track 140"))));
        ASSERT_TRUE(found && found->size() == 1);
        background.deleteObject(found->front());
    });
    // The deleted row lies past the rows first read, yet the count falls to 153.
    EXPECT_EQ(table.numberOfRowsInSection(0), 153);
    EXPECT_FALSE(names(*files).contains("Track 140"));
}

} // namespace

namespace {

TEST_F(LibraryListsTest, rowsDoNotKeepTheCoversTheyShowed)
{
    // Only the size of these 64 KiB of cover bytes matters.
    abbaGold->setAlbumArt(QByteArray(64 * 1024, 'c'));
    save();
    auto albums = open<AlbumTableController>();
    ui::TableView &table = *albums->tableView();
    // Fills a cell for every row, as scrolling would.
    for (int row = 0; row < table.numberOfRowsInSection(0); ++row)
        table.dataSource()->cellForRow(table, ui::IndexPath::forRow(row, 0));
    EXPECT_TRUE(abbaGold->isFault()) << "the cover went with the row's filling";
}

} // namespace

namespace {

TEST_F(LibraryListsTest, aGenreOpensTheArtistsOfItsSongAndAGenreWithoutOneListsNobody)
{
    auto *pop = context().insertNewObject<Genre>(QStringLiteral("Genre"));
    pop->setName("Pop");
    auto found = context().executeFetchRequest(
        store::FetchRequest("Song", store::Predicate::equal("name", QStringLiteral("Waterloo"))));
    ASSERT_TRUE(found && found->size() == 1);
    // "Waterloo" is Abba's, so Pop leads to Abba, while Jazz and Rock have no song.
    dynamic_cast<Song *>(found->front())->setGenre(pop);
    save();

    auto genres = std::make_unique<GenreTableController>(services);
    genres->setManagedObjectContext(&context());
    ui::NavigationController navigation(genres.get());
    navigation.view()->resize(320, 568);
    ASSERT_EQ(names(*genres), QStringList({"Jazz", "Pop", "Rock"}));
    // Pop sorts second, at row 1, and Jazz at row 0 must push an empty artist list. Each pushed
    // list is titled with its genre and is popped without animation before the next row.
    for (const auto &[row, title, artists] : std::vector<std::tuple<int, QString, QStringList>>{
             {1, "Pop", {"Abba"}}, {0, "Jazz", {}}}) {
        genres->didSelectRow(*genres->tableView(), ui::IndexPath::forRow(row, 0));
        auto *pushed = qobject_cast<ArtistTableController *>(navigation.topViewController());
        ASSERT_NE(pushed, nullptr) << title.toStdString();
        EXPECT_EQ(pushed->title(), title);
        EXPECT_EQ(names(*pushed), artists) << title.toStdString();
        navigation.popViewController(false);
    }
}

} // namespace
