/*
 * Drives the running app through the song search, its preview sheet and the download list at three
 * window sizes under both skins, and checks that each label lies inside its row or the window.
 * Each test launches the app through LaunchFixture and points the catalogue settings at a
 * FakeCatalogueServer. The tests reach screens by selecting side-menu rows through open(). They
 * read and press dialogs through DialogHook, which records each sheet and alert and presses their
 * buttons by index. When the MELODRIFT_SCREENSHOTS environment variable names a folder,
 * saveScreenshot() also writes every state checked there as a PNG. The last test drives the same
 * screen with key presses alone.
 */
#include "catalogue/DownloadManager.h"
#include "support/FakeAppServices.h"
#include "catalogue/DownloadObject.h"
#include "catalogue/DownloadProgressView.h"
#include "catalogue/SearchViewController.h"
#include "catalogue/SongPreview.h"

#include "support/FakeCatalogueServer.h"
#include "support/LaunchFixture.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "common/SettingsKeys.h"
#include "services/SkinManager.h"
#include "shell/FrostedMenuViewController.h"
#include "ui/AlertView.h"
#include "ui/DialogHook.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/SideMenuContainer.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"

#include <QApplication>
#include <QDir>
#include <QTest>

using testsupport::FakeCatalogueServer;
using testsupport::FakeResponse;
using testsupport::waitUntil;

namespace {

// The search, its preview and the download list at the phone, pad and a wide size under both
// skins: every text stands whole inside its row and the window.
class SearchScreensTest : public LaunchFixture {
protected:
    // Presses the first button of every dialog still open, so no sheet or alert from a failed
    // check carries into the next test. After the base teardown it records the Dark skin again,
    // undoing whichever skin the first test's loop chose last.
    void TearDown() override
    {
        while (ui::DialogHook::instance().openCount() > 0)
            ui::DialogHook::instance().pressButton(0);
        LaunchFixture::TearDown();
        recordSkin("Dark");
    }

    // Shows the side menu and then selects a row in it, as a tap would. In these tests row 1 leads
    // to the search screen and row 2 to the download list.
    void open(int menuRow)
    {
        auto *container = qobject_cast<ui::SideMenuContainer *>(delegate->window()->rootViewController());
        // A fatal assertion inside a helper returns only from the helper, so a failure here ends
        // open() and lets the calling test run on with the failure recorded.
        ASSERT_NE(container, nullptr);
        auto *menu = qobject_cast<FrostedMenuViewController *>(container->menuViewController());
        container->presentMenuViewController();
        menu->didSelectRow(*menu->tableView(), ui::IndexPath::forRow(menuRow, 0));
    }

    // Does nothing unless the environment variable is set, so ordinary runs write no files. The
    // name becomes the file name, for example "search-Dark-320x568.png".
    void saveScreenshot(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("MELODRIFT_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // The condition never holds, so this waits the whole 400 ms. That gives the window time to
        // settle before it is grabbed.
        waitUntil([] { return false; }, 400);
        delegate->window()->grab().save(folder + "/" + name + ".png");
    }

    // Maps the top-left corners of both widgets into their top-level window, so two widgets with
    // different parents are compared in one coordinate space. For example, a label at (10, 5)
    // inside a cell placed at (0, 88) becomes the box from (10, 93). This uses EXPECT rather than
    // ASSERT, so every label that sticks out is reported, not only the first.
    static void expectInside(const QWidget *inner, const QWidget *outer, const std::string &what)
    {
        // QWidget::mapTo needs the target to be an ancestor of the widget, so inner must sit in
        // the same window as outer.
        const QRect box(inner->mapTo(outer->window(), QPoint(0, 0)), inner->size());
        const QRect frame(outer->mapTo(outer->window(), QPoint(0, 0)), outer->size());
        EXPECT_TRUE(frame.contains(box)) << what;
    }
};

// Three routes set up three kinds of download. The sound-of-silence file never finishes, the
// mrs-robinson file arrives whole, and the joga route answers with an HTML page instead of audio.
// The app then goes through every size under each skin with the same queue.
TEST_F(SearchScreensTest, SearchPreviewAndDownloadsFitEverySizeUnderBothSkins)
{
    FakeCatalogueServer catalogue;
    // A tag whose title is "T", followed by two audio frames, is enough for the app to take the
    // bytes as a song.
    const QByteArray song = testsupport::Mp3Fixture::tagBytes({.title = QString("T")})
                            + testsupport::Mp3Fixture::audioFrames(2);
    FakeResponse slow = FakeResponse::text(song, "audio/mpeg");
    // With hang set, this download stays in progress through every size, so the download list
    // always shows an active row.
    slow.hang = true;
    catalogue.http().route("/files/sound-of-silence.mp3", slow);
    catalogue.http().route("/files/mrs-robinson.mp3", FakeResponse::text(song, "audio/mpeg"));
    catalogue.http().route("/files/joga.mp3", FakeResponse::text("<html>gone</html>", "text/html"));

    // The whole launch, search and queue cycle runs once per skin, since the skin is chosen before
    // launch().
    for (const QString &skinName : QStringList{"Dark", "iTunes"}) {
        // Marks the first-run notice as already seen, so it does not cover the screens under test.
        settings().setBool("firstMessage", true);
        recordSkin(skinName);
        launch();
        catalogue.useAsCatalogue(settings());
        settings().setValue(settingsKeys::searchAssume, false);
        auto &search = *dynamic_cast<SearchViewController *>(delegate->searchView());
        open(1);
        search.search()->setText("Simon");
        search.searchBarSearchButtonClicked(*search.search());
        // The fake catalogue answers the term "Simon" with three rows, and the loop below queues
        // each of them by its link, named "title - artist".
        ASSERT_TRUE(waitUntil([&] { return search.rows().count() == 3; }));
        DownloadManager &downloads = *delegate->downloadManager();
        for (int row = 0; row < 3; ++row)
            downloads.addDownload(search.rows().urlLink[row], search.rows().titles[row] + " - " + search.rows().artist[row]);
        // Waits for the hanging download to hold one active slot before any screen is measured.
        ASSERT_TRUE(waitUntil([&] { return downloads.activeCount() == 1; }));

        for (const QSize size : {QSize(320, 568), QSize(768, 1024), QSize(1280, 760)}) {
            // For example, "Dark-768x1024", which keeps each screenshot name unique across skins
            // and sizes.
            const QString suffix = QStringLiteral("%1-%2x%3").arg(skinName).arg(size.width()).arg(size.height());
            delegate->window()->resize(size);
            // Reopens the search screen after the resize. This also leaves the download list that
            // the previous size ended on.
            open(1);
            // A fixed 50 ms pause for the new layout to apply before widths are compared.
            waitUntil([] { return false; }, 50);
            EXPECT_EQ(search.table()->width(), search.view()->width()) << "the list spans the window";
            for (ui::TableViewCell *cell : search.table()->visibleCells()) {
                for (auto *label : cell->contentView()->findChildren<ui::Label *>())
                    expectInside(label, cell, "play time inside its row");
            }
            saveScreenshot("search-" + suffix);

            // Selecting the second row raises its action sheet. Button 1 of that sheet must open
            // the preview, as the check on preview() after it requires.
            search.didSelectRow(*search.table(), {0, 1});
            saveScreenshot("search-sheet-" + suffix);
            ASSERT_TRUE(ui::DialogHook::instance().pressButton(1));
            ASSERT_NE(search.preview(), nullptr);
            QWidget *content = search.preview()->alert()->contentView();
            ASSERT_NE(content, nullptr);
            // Not asserted: even when the file has not fully arrived within 3 s, the preview's
            // labels are still checked for fit.
            waitUntil([&] { return search.preview()->songProgress()->progress() == 1.0; }, 3000);
            for (auto *label : content->findChildren<ui::Label *>())
                expectInside(label, delegate->window(), "preview text inside the window");
            saveScreenshot("preview-" + suffix);
            // Button 0 closes the preview before the download list is opened.
            ASSERT_TRUE(ui::DialogHook::instance().pressButton(0));

            open(2);
            waitUntil([] { return false; }, 50);
            // Every queued download must have a visible row that spans the table's viewport and
            // holds its name inside it.
            for (int i = 0; i < int(downloads.downloadObjects().size()); ++i) {
                DownloadProgressView *row = downloads.myProgress(i);
                ASSERT_TRUE(row->isVisible());
                EXPECT_EQ(row->width(), downloads.tableView()->viewport()->width());
                expectInside(row->nameLabel(), row, "name inside its row");
            }
            // The third queued row is expected to be the one whose download failed, and its
            // progress label must say so.
            EXPECT_EQ(downloads.myProgress(2)->pLab()->text(), "download failed");
            saveScreenshot("downloads-" + suffix);
        }
        // Cancels the queue, including the hanging download, before the next skin launches the app
        // again.
        downloads.cancelAll();
    }
}

// On the pad, the window's root is a NavigationController rather than the side-menu container.
// Each size pushes a new search screen that is built with a search term, and expects 65-pixel
// rows.
TEST_F(SearchScreensTest, OnThePadRowsAreTallerAndStillFit)
{
    FakeCatalogueServer catalogue;
    settings().setBool("firstMessage", true);
    launch(ui::UserInterfaceIdiom::Pad);
    catalogue.useAsCatalogue(settings());
    auto *navigation = qobject_cast<ui::NavigationController *>(delegate->window()->rootViewController());
    ASSERT_NE(navigation, nullptr);
    // Screens with no download queue, as before.
    testsupport::FakeAppServices noDownloads{settings()};
    for (const QSize size : {QSize(768, 1024), QSize(1280, 760)}) {
        delegate->window()->resize(size);
        // A screen built with a term starts its search right away, so the wait below needs no
        // button press.
        auto owned = SearchViewController::initWithSearch("Simon", noDownloads);
        SearchViewController *search = owned.get();
        // The navigation controller takes ownership. The raw pointer is used only until the pop at
        // the end of this iteration.
        navigation->pushViewController(std::move(owned), false);
        ASSERT_TRUE(waitUntil([&] { return search->rows().count() == 3; }));
        waitUntil([] { return false; }, 50);
        const QList<ui::TableViewCell *> cells = search->table()->visibleCells();
        // All three rows must be visible at both pad sizes, so none of the three cells is left
        // unchecked.
        ASSERT_EQ(cells.size(), 3);
        for (ui::TableViewCell *cell : cells) {
            EXPECT_EQ(cell->height(), 65);
            for (auto *label : cell->contentView()->findChildren<ui::Label *>())
                expectInside(label, cell, "play time inside its row");
        }
        saveScreenshot(QStringLiteral("search-pad-%1x%2").arg(size.width()).arg(size.height()));
        navigation->popViewController(false);
    }
}

// With the keyboard alone: the song search opens with its box taking the keys, Enter sends the
// term, Down moves to the results, End and Home reach the last and the first, and Enter or Space on
// a result opens its sheet as a click does.
TEST_F(SearchScreensTest, TheKeyboardTypesATermAndOpensAResultsSheet)
{
    // Uses only key presses: each key goes to whichever widget has focus at that moment.
    FakeCatalogueServer catalogue;
    settings().setBool("firstMessage", true);
    launch();
    catalogue.useAsCatalogue(settings());
    ui::Window *window = delegate->window();
    window->activateWindow();
    // Key clicks reach the focus widget only in an active window, so the test stops here if the
    // window never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Sends one key to the current focus widget. The ASSERT inside the lambda returns only from
    // the lambda, so a missing focus widget is recorded as a failure while the test goes on.
    const auto type = [](Qt::Key key) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
    };
    auto &search = *dynamic_cast<SearchViewController *>(delegate->searchView());
    open(1);
    // The search box must take focus by itself within 2 s, with no click.
    ASSERT_TRUE(waitUntil([&] { return search.search()->isFirstResponder(); }, 2000))
        << "the box has the focus when the screen opens";
    QTest::keyClicks(QApplication::focusWidget(), "Simon");
    type(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return search.rows().count() == 3; }));
    // With three rows, End selects row 2 and Home selects row 0.
    type(Qt::Key_End);
    EXPECT_EQ(search.table()->indexPathForSelectedRow(), (ui::IndexPath{0, 2}));
    type(Qt::Key_Home);
    EXPECT_EQ(search.table()->indexPathForSelectedRow(), (ui::IndexPath{0, 0}));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        // Acting on a row deselects it, as a click does: Down picks a row again.
        type(Qt::Key_Down);
        const std::optional<ui::IndexPath> row = search.table()->indexPathForSelectedRow();
        ASSERT_TRUE(row.has_value());
        // Clearing the records first makes last() show only the dialog that this key raised.
        ui::DialogHook::instance().clear();
        type(key);
        const auto sheet = ui::DialogHook::instance().last();
        ASSERT_TRUE(sheet.has_value()) << key;
        EXPECT_EQ(sheet->kind, ui::DialogHook::Kind::ActionSheet);
        // The sheet's title uses the same "title - artist" form as the download names, for the row
        // that Down selected.
        EXPECT_EQ(sheet->title, search.rows().titles[row->row] + " - " + search.rows().artist[row->row]);
        // Escape must close the sheet. The test then waits for focus to return, so the next type()
        // call has a widget to send its key to.
        type(Qt::Key_Escape);
        EXPECT_EQ(ui::DialogHook::instance().openCount(), 0);
        ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() != nullptr; }));
    }
}

} // namespace
