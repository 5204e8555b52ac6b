/*
 * Launches a fresh installation, fills the music folder with one tagged MP3, one text file and one
 * empty sub-folder, and shows the music-folder screen inside a navigation controller that the
 * fixture owns. The tests check how each kind of entry is titled, what deleting does to a file and
 * to a folder, and the action sheet's path from a file to the library and on to the tag editor.
 * Dialogs are captured by the DialogHook singleton. It is cleared at the end of SetUp, so a test
 * sees only the dialogs it raised.
 */
#include "support/LaunchFixture.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "library/ImportGate.h"
#include "library/LibraryImport.h"
#include "library/MusicManageViewController.h"

#include "store/ManagedObjectContext.h"
#include "ui/DialogHook.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <QDir>
#include <QFile>

namespace {

using testsupport::Mp3Fixture;

class MusicManageViewControllerTest : public LaunchFixture {
protected:
    void SetUp() override
    {
        freshInstallation();
        launch();
        QDir music(musicFolder());
        ASSERT_TRUE(Mp3Fixture::write(music.filePath("song.mp3"),
                                      {.title = "Tagged Title", .artist = "Some Artist", .album = "Some Album"}));
        QFile notes(music.filePath("notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not audio");
        notes.close();
        ASSERT_TRUE(music.mkdir("Folder"));
        screen = qobject_cast<MusicManageViewController *>(delegate->musicManageViewController());
        ASSERT_NE(screen, nullptr);
        // The screen is wrapped in a navigation controller so that pushing the tag editor shows up
        // later as a second view controller.
        navigation = std::make_unique<ui::NavigationController>(screen);
        navigation->view()->resize(320, 568);
        navigation->view()->show();
        // Runs the screen's appearance callbacks by hand, as if it had been shown on screen.
        navigation->beginAppearanceTransition(true, false);
        navigation->endAppearanceTransition();
        // Cleared last, so that no dialog raised while the screen appeared counts as the last one
        // in a test.
        ui::DialogHook::instance().clear();
    }

    // indexOf gives -1 for a name that is no longer listed, and the delete test relies on that.
    int rowOf(const QString &name) const { return int(screen->fileList().indexOf(name)); }

    // What a row shows once its tags have been read.
    std::pair<QString, QString> shownAt(const QString &name)
    {
        const QString path = screen->pathAtRow(rowOf(name));
        ui::TableView &table = *screen->tableView();
        // The first cellForRow call starts the row's tag read; the wait then polls infoForPath
        // until the read is done, and a second cellForRow builds the cell from what was read.
        table.dataSource()->cellForRow(table, ui::IndexPath::forRow(rowOf(name), 0));
        EXPECT_TRUE(testsupport::waitUntil([&] { return screen->infoForPath(path) != nullptr; }));
        auto cell = table.dataSource()->cellForRow(table, ui::IndexPath::forRow(rowOf(name), 0));
        return {cell->textLabel()->text(), cell->detailTextLabel()->text()};
    }

    MusicManageViewController *screen = nullptr;
    std::unique_ptr<ui::NavigationController> navigation;
};

TEST_F(MusicManageViewControllerTest, everyEntryOfTheFolderGetsARowTitledByItsTagsOrItsName)
{
    EXPECT_EQ(screen->title(), "Library");
    QStringList entries = screen->fileList();
    // Sorted before comparing, so the test does not depend on the order in which the screen lists
    // the entries.
    entries.sort();
    EXPECT_EQ(entries, QStringList({"Folder", "notes.txt", "song.mp3"}));
    EXPECT_EQ(shownAt("song.mp3"), std::make_pair(QStringLiteral("Tagged Title"), QStringLiteral("Some Artist")));
    // A non-audio file is titled by its name without the extension and has no detail; a folder is
    // titled by its name.
    EXPECT_EQ(shownAt("notes.txt"), std::make_pair(QStringLiteral("notes"), QString()));
    EXPECT_EQ(shownAt("Folder"), std::make_pair(QStringLiteral("Folder"), QString()));
}

TEST_F(MusicManageViewControllerTest, deletingRemovesTheFileButTheLibraryKeepsItsSong)
{
    const QString path = screen->pathAtRow(rowOf("song.mp3"));
    ImportGate gate;
    // The song is imported first, so the test can show that removing the file leaves its library
    // record in place.
    LibraryImport(*delegate->managedObjectContext(), gate).preformFileImportWithFile(path);
    screen->deleteFileAtIndex(rowOf("song.mp3"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(rowOf("song.mp3"), -1);
    // Two rows remain, for notes.txt and Folder.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    const auto songs = delegate->managedObjectContext()->executeFetchRequest(store::FetchRequest("Song"));
    ASSERT_TRUE(songs.has_value());
    EXPECT_EQ(songs->size(), 1u);

    // A sub-folder cannot be deleted as a file: it says so and keeps its row.
    screen->deleteFileAtIndex(rowOf("Folder"));
    EXPECT_TRUE(QDir(musicFolder()).exists("Folder"));
    EXPECT_NE(rowOf("Folder"), -1);
    // DialogHook was cleared in SetUp, so this dialog can only come from the folder's delete.
    ASSERT_TRUE(ui::DialogHook::instance().last().has_value());
    EXPECT_EQ(ui::DialogHook::instance().last()->title, "Could not delete");
}

TEST_F(MusicManageViewControllerTest, theSheetNamesThePathAndLibraryRecordsTheFile)
{
    const int row = rowOf("song.mp3");
    screen->didSelectRow(*screen->tableView(), ui::IndexPath::forRow(row, 0));
    const auto sheet = ui::DialogHook::instance().last();
    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(sheet->title, screen->pathAtRow(row));
    // The button indexes pressed below follow this order: 0 is Edit Tags and 2 is Library >.
    EXPECT_EQ(sheet->buttonTitles, QStringList({"Edit Tags", "Play", "Library >", "Cancel"}));

    // "Edit Tags" on a file the library does not know yet asks for it to be added first.
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(0));
    EXPECT_EQ(ui::DialogHook::instance().last()->title, "Not in the library");
    ui::DialogHook::instance().pressButton(0);

    screen->didSelectRow(*screen->tableView(), ui::IndexPath::forRow(row, 0));
    // Library > records the file; the wait merges pending changes on each poll, so that a song
    // saved elsewhere becomes countable in this context.
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(2));
    store::ManagedObjectContext &context = *delegate->managedObjectContext();
    EXPECT_TRUE(testsupport::waitUntil([&] {
        context.mergePendingChanges();
        return context.countForFetchRequest(store::FetchRequest("Song")).value_or(0) == 1;
    }));

    screen->didSelectRow(*screen->tableView(), ui::IndexPath::forRow(row, 0));
    // Now that the song is recorded, Edit Tags pushes the editor instead of warning.
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(0));
    EXPECT_EQ(navigation->viewControllers().size(), 2) << "the recorded file opens in the tag editor";
}

} // namespace
