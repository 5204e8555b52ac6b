/*
 * Runs the editor's search lookup from end to end against a fake catalogue server. The editor
 * pushes an album search, a search result opens an album page, and picking a track there returns
 * to the editor with that track's values filled in. Saving then writes those values, together with
 * a genre and the album cover, into the file, and the rescan records the song again under the new
 * album.
 */
#include "TagEditorFixture.h"

#include "catalogue/AlbumSearchController.h"
#include "catalogue/AlbumViewController.h"
#include "common/SettingsKeys.h"
#include "library/TagReader.h"
#include "support/FakeCatalogueServer.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/Window.h"

namespace {

// "Set tags by Search" across the catalogue screens: the lookup the editor pushes, an album page
// opened from it, a track tapped there, and the save of what came back.
class TagEditorLookup : public TagEditorFixture {
protected:
    // Serves the catalogue's answers; a test must call useAsCatalogue so that the app's settings
    // send the lookup to it.
    testsupport::FakeCatalogueServer server;
};

TEST_F(TagEditorLookup, aTrackPickedOnAnAlbumPageIsSavedIntoTheFile)
{
    server.useAsCatalogue(settings());
    const QString path = inMusicFolder("unknown.mp3", {.title = "Track 03", .artist = "Unknown", .album = "Rip"});
    scan({path});
    edit(songAt(path));
    // The editor sits in a navigation controller inside a real window, so the pushes it makes and
    // the return to it can be followed through topViewController.
    ui::ViewController root;
    ui::NavigationController navigation(&root);
    ui::Window window;
    window.setRootViewController(&navigation);
    navigation.pushViewController(editor, false);

    editor->didSelectRow(*editor->tagTableView(), {0, 0}); // "Set tags by Search"
    auto *lookup = qobject_cast<AlbumSearchController *>(navigation.topViewController());
    ASSERT_NE(lookup, nullptr);
    // isSettingTags is on while the lookup runs and must be off again once a track has been
    // picked.
    ASSERT_TRUE(settings().value(settingsKeys::isSettingTags));
    QSignalSpy searched(lookup, &AlbumSearchController::searchFinished);
    lookup->searchWithTerm("bookends");
    ASSERT_TRUE(testsupport::waitUntil([&] { return searched.count() > 0; }));
    // At least one album id must come back, so that row 0 of the results exists.
    ASSERT_GT(lookup->albumid().size(), 0);
    lookup->didSelectRow(*lookup->table(), {0, 0});

    auto *page = qobject_cast<AlbumViewController *>(navigation.topViewController());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->tableView()->numberOfRowsInSection(0) >= 3; }));
    // Row 2 is the album's third track, which matches the expected track number 3.
    page->didSelectRow(*page->tableView(), {0, 2});
    // The return to the editor completes later than the tap, so the test waits up to 10 seconds
    // for it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation.topViewController() == editor; }, 10000));

    EXPECT_EQ(editor->currentValue(TagField::Title), "Mrs. Robinson");
    EXPECT_EQ(editor->currentValue(TagField::Artist), "Simon & Garfunkel");
    EXPECT_EQ(editor->currentValue(TagField::Album), "Bookends");
    EXPECT_EQ(editor->currentValue(TagField::Track), "3");
    EXPECT_EQ(editor->currentValue(TagField::Year), "1968");
    EXPECT_FALSE(settings().value(settingsKeys::isSettingTags));
    ASSERT_TRUE(editor->chosenCover().has_value());

    ASSERT_TRUE(save());
    ASSERT_TRUE(rerecordedAs(path, "Mrs. Robinson"));
    TagReader file(path);
    EXPECT_EQ(file.album(), "Bookends");
    // The editor never had a genre typed in, so the genre in the file came with the picked track.
    EXPECT_EQ(file.genre(), "Folk");
    EXPECT_EQ(file.track(), 3u);
    EXPECT_EQ(file.year(), 1968u);
    EXPECT_TRUE(file.albumArt().value_or(QByteArray()).startsWith("\x89PNG")) << "the album's cover went in";
    EXPECT_EQ(songAt(path)->album()->name(), "Bookends");
}

} // namespace
