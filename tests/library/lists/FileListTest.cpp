/*
 * Tests the song file list. SongNameFilter's prefix rule is checked on its own, then
 * FileTableController runs over four songs on two albums of one artist. The search bar narrows the
 * shown rows, and merged background saves must update both the results and the table. The sheet
 * opened by a row's accessory button must delete exactly the song it names, taking along any album
 * or artist left without songs. ui::DialogHook stands in for the sheet, so tests can read it and
 * press its buttons.
 */
#include "ListFixture.h"

#include "library/lists/FileTableController.h"
#include "library/lists/SongNameFilter.h"

#include "foundation/Settings.h"
#include "store/FetchedResultsController.h"
#include "ui/DialogHook.h"

namespace {

// Only leading units count: "Abel" holds "be" only in its middle, so it fails. The all-capital
// accented name passes "et" because case and the accent on a precomposed letter are both ignored.
// An empty text matches any name.
TEST(SongNameFilterTest, matchesTheTextAgainstAsManyLeadingUnitsIgnoringCaseAndAccents)
{
    struct Case {
        QString name;
        QString text;
        bool matches;
    };
    const std::vector<Case> cases{
        {"Bell tower", "be", true},
        {QStringLiteral("B\u00e8ta"), "be", true},
        {"Abel", "be", false},
        {"Be", "bel", false},                            // shorter than the text
        {"Bel", "bel", true},                            // exactly as long
        {QStringLiteral("Be\u0300ta"), QStringLiteral("b\u00e8"), true}, // a decomposed accent is a unit of its own
        {QStringLiteral("Be\u0300ta"), "bet", false},    // ... so "bet" meets "Be" and the accent
        {QStringLiteral("\u00c9T\u00c9"), "et", true},
        {"anything", "", true},
        {"", "", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SongNameFilter::matches(c.name, c.text), c.matches)
            << c.name.toStdString() << " / " << c.text.toStdString();
}

class FileListTest : public ListFixture {
protected:
    // "First" gets three songs and "Second" only "Lonely", so deleting "Lonely" empties an album
    // while the artist keeps songs. The hook is cleared so its counts start fresh for each test.
    void SetUp() override
    {
        band = artist("Band");
        first = album("First", band);
        second = album("Second", band);
        song("Abel", first, 1);
        song("Bell tower", first, 2);
        song(QStringLiteral("B\u00e8ta"), first, 3);
        song("Lonely", second, 1);
        save();
        files = std::make_unique<FileTableController>(services);
        files->setManagedObjectContext(&context());
        files->view()->resize(320, 568);
        ui::DialogHook::instance().clear();
    }

    // Follows whichever rows the table reports, full or searched, through songAtRow.
    QStringList shown()
    {
        QStringList names;
        ui::TableView &table = *files->tableView();
        for (int row = 0; row < table.numberOfRowsInSection(0); ++row)
            names << files->songAtRow(row)->name();
        return names;
    }

    int rowOf(const QString &name) { return int(shown().indexOf(name)); }

    // The name must be shown, and after the tap the hook must count exactly one open dialog.
    void openSheet(const QString &name)
    {
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        files->accessoryButtonTapped(*files->tableView(), ui::IndexPath::forRow(row, 0));
        ASSERT_EQ(ui::DialogHook::instance().openCount(), 1);
    }

    // Reads names straight from the store, so deletions are checked where they land.
    std::vector<QString> stored(const QString &entity)
    {
        std::vector<QString> names;
        for (store::ManagedObject *object : library.fetch(entity))
            names.push_back(object->valueForKey("name").toString());
        return names;
    }

    Artist *band = nullptr;
    Album *first = nullptr;
    Album *second = nullptr;
    std::unique_ptr<FileTableController> files;
};

TEST_F(FileListTest, typingNarrowsTheListAndClearingBringsItBack)
{
    files->searchBar()->setText("be");
    EXPECT_EQ(shown(), QStringList({"Bell tower", QStringLiteral("B\u00e8ta")}));
    // A text longer than every name matches nothing.
    files->searchBar()->setText("bell tower, and more");
    EXPECT_TRUE(shown().isEmpty());
    files->searchBar()->setText("");
    EXPECT_EQ(shown().size(), 4);
}

TEST_F(FileListTest, aSongDeletedElsewhereLeavesTheSearchResults)
{
    files->searchBar()->setText("be");
    ASSERT_EQ(files->searchResultCount(), 2);
    saveInBackground([](store::ManagedObjectContext &background) {
        auto found = background.executeFetchRequest(
            store::FetchRequest("Song", store::Predicate::equal("name", QStringLiteral("Bell tower"))));
        ASSERT_TRUE(found && found->size() == 1);
        background.deleteObject(found->front());
        auto *newcomer = background.insertNewObject<Song>("Song");
        newcomer->setName("Berlin");
    });
    // The merge drops the deleted song and brings in "Berlin", which also begins with "be".
    EXPECT_EQ(shown(), QStringList({"Berlin", QStringLiteral("B\u00e8ta")}));
    EXPECT_EQ(files->tableView()->numberOfRowsInSection(0), 2);
}

TEST_F(FileListTest, theSheetDeletesTheSongItNamesWhileAScanInsertsRowsAboveIt)
{
    openSheet("Lonely");
    EXPECT_EQ(ui::DialogHook::instance().last()->title, "Lonely - Second");
    EXPECT_EQ(ui::DialogHook::instance().last()->buttonTitles, QStringList({"Delete", "Edit Tags", "Cancel"}));
    // The sheet stores the tapped row: "Lonely" is fourth of the four names, so 3.
    EXPECT_EQ(services.settings().integerForKey("row"), 3);

    // The scan records two songs that sort before it, and a damaged settings file points nowhere.
    saveInBackground([](store::ManagedObjectContext &background) {
        for (const char *name : {"Aardvark", "Aaron"}) {
            auto *newcomer = background.insertNewObject<Song>("Song");
            newcomer->setName(name);
        }
    });
    services.settings().setInteger("row", 99999);
    // Button 0 is Delete. Two rows have been inserted above, and the stored row points past the
    // end, yet the song deleted must still be "Lonely".
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(0));

    EXPECT_EQ(shown(), QStringList({"Aardvark", "Aaron", "Abel", "Bell tower", QStringLiteral("B\u00e8ta")}));
    EXPECT_EQ(stored("Album"), std::vector<QString>{"First"}) << "its album had no other song";
    EXPECT_EQ(stored("Artist"), std::vector<QString>{"Band"}) << "the artist still has songs";
}

TEST_F(FileListTest, deletingAnArtistsLastSongTakesAlbumAndArtistAlong)
{
    // Only "Lonely" begins with "lo", so row 0 of the results is deleted, and album "Second" goes
    // with it.
    files->searchBar()->setText("lo");
    // The Delete key on a search result deletes that result's song.
    files->commitEditingStyle(*files->tableView(), ui::TableViewCellEditingStyle::Delete, ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(stored("Song").size(), 3u);
    EXPECT_EQ(stored("Album"), std::vector<QString>{"First"});
    // The search is cleared so openSheet finds each song in the full list. The last deletion
    // removes "First" and then "Band".
    for (const QString &name : QStringList{"Abel", "Bell tower", QStringLiteral("B\u00e8ta")}) {
        files->searchBar()->setText("");
        openSheet(name);
        ASSERT_TRUE(ui::DialogHook::instance().pressButton(0));
    }
    EXPECT_TRUE(stored("Song").empty());
    EXPECT_TRUE(stored("Album").empty());
    EXPECT_TRUE(stored("Artist").empty());
    EXPECT_EQ(files->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(FileListTest, cancelAndASongGoneMeanwhileLeaveTheLibraryAlone)
{
    openSheet("Abel");
    // Button 2 is Cancel.
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(2));
    EXPECT_EQ(stored("Song").size(), 4u);

    openSheet("Abel");
    saveInBackground([](store::ManagedObjectContext &background) {
        auto found = background.executeFetchRequest(
            store::FetchRequest("Song", store::Predicate::equal("name", QStringLiteral("Abel"))));
        ASSERT_TRUE(found && found->size() == 1);
        background.deleteObject(found->front());
    });
    // The sheet's song is already gone when Delete is pressed.
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(0));
    EXPECT_EQ(stored("Song").size(), 3u) << "no other song is deleted in its place";
    EXPECT_EQ(stored("Album").size(), 2u);
}

} // namespace
