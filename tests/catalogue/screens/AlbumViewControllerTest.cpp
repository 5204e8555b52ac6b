/*
 * Exercises the album page in both phone and pad layouts. Each test serves a fake album-tracks
 * answer and pushes a page above a root screen. It then waits for the page's loaded signal, and
 * for headerReady when the header is wanted. From there it drives taps, keys and dialog buttons.
 * The settings flags searchAssume and isSettingTags, set by the fixture or the test, decide what a
 * tapped track opens: a search with tags, a plain search, or a hand-off to a WaitingEditor below.
 * serveTracks must set the route before open pushes the page, because the page asks for its tracks
 * while it loads.
 */
#include "ScreenFixture.h"

#include "catalogue/AlbumPageHeaderView.h"
#include "catalogue/AlbumViewController.h"
#include "catalogue/ArtistViewController.h"
#include "catalogue/CatalogueAPI.h"
#include "catalogue/SearchViewController.h"
#include "catalogue/iPad_AlbumViewController.h"
#include "common/TagHandOff.h"
#include "common/TagHandOffReceiver.h"

#include "graphics/ImageData.h"
#include "services/Analytics.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationBarLook.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <QGuiApplication>

using screentest::catalogueAnswer;
using testsupport::waitUntil;

namespace {

// A stand-in for the tag editor: a screen that takes the hand-off.
class WaitingEditor : public ui::ViewController, public TagHandOffReceiver {
public:
    // Reads the hand-off from the settings the pages above it write.
    explicit WaitingEditor(foundation::Settings &settings) : settings_(settings) {}

    // Records the hand-off read back from settings, then clears isSettingTags on the receiving
    // side. The hand-off tests expect exactly one entry here per tap.
    void resetwithInfo() override
    {
        received << TagHandOff::read(settings_);
        settings_.setValue(settingsKeys::isSettingTags, false);
    }
    // Hand-offs in arrival order. Tests poll this list with waitUntil because the hand-off arrives
    // asynchronously.
    QList<TagHandOff> received;

private:
    // Held by reference, so the editor must not outlive the fixture's services. Every test
    // declares it locally, so the fixture outlives it.
    foundation::Settings &settings_;
};

// Chooses the controller class, the window size and the application idiom for every parameterised
// test.
enum class Page { Phone, Pad };

// An album page pushed above an opener, for the phone page and the pad page alike.
class AlbumPageTest : public screentest::ScreenFixture, public ::testing::WithParamInterface<Page> {
protected:
    // The default answer is twelve tracks with the dark cover. Tests that need another answer
    // route the path again before they open a page.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        serveTracks(12, "dark.png");
    }

    // Builds count tracks that differ only in their name, numbered from 1. For example, count 12
    // gives "Track 1" to "Track 12". coverName is resolved against the fixture's cover host:
    // "missing.png" has no route there and "silent.png" hangs.
    void serveTracks(int count, const char *coverName, const QString &releaseDate = "2014-03-17T07:00:00Z")
    {
        QJsonArray tracks;
        for (int i = 0; i < count; ++i) {
            tracks.append(QJsonObject{{"trackName", QStringLiteral("Track %1").arg(i + 1)},
                                      {"artistName", "Static Orchard"},
                                      {"albumName", "Concrete Bloom"},
                                      {"img400x400", cover(coverName)},
                                      {"releaseDate", releaseDate},
                                      {"genre", "Rock"},
                                      {"copyright", "℗ 2012 Ironside Music"}});
        }
        // Wraps the tracks as {"response":[...]}, the shape the page parses.
        server.http().route("/app/albumTracks.php", catalogueAnswer(tracks));
    }

    // The pad subclass is used only for Page::Pad, so both layouts share every test below.
    std::unique_ptr<AlbumViewController> makePage()
    {
        if (GetParam() == Page::Pad)
            return std::make_unique<iPad_AlbumViewController>(services);
        return std::make_unique<AlbumViewController>(services);
    }

    // Pushes a new page for the album id above the opener and waits for its tracks (and, when
    // asked, for its header in the cover's colours).
    AlbumViewController *open(bool waitForHeader = true, ui::ViewController *below = nullptr)
    {
        // show builds a fresh navigation controller and window, so pages pushed in an earlier loop
        // iteration are dropped. The pad gets a 768x1024 window, the phone 320x568.
        show(below ? *below : opener, GetParam() == Page::Pad ? QSize(768, 1024) : QSize(320, 568));
        auto page = makePage();
        // The fake route ignores the id. The id is set only so tests can check that the page keeps
        // it.
        page->setSentAlbumID("900102");
        AlbumViewController *shown = page.get();
        // The flags live on this stack frame and the lambdas below capture them by reference.
        bool loaded = false;
        bool headerReady = false;
        QObject::connect(shown, &AlbumViewController::loaded, [&] { loaded = true; });
        QObject::connect(shown, &AlbumViewController::headerReady, [&] { headerReady = true; });
        // The navigation controller takes ownership of the page. The raw pointer returned below
        // stays valid while the page is on the stack.
        navigation->pushViewController(std::move(page), false);
        // Without waitForHeader, loaded alone ends the wait. Tests use that when the cover is
        // missing or hangs, or when there are no tracks, so the header may never be ready. The
        // wait gives up after 8 s.
        const bool arrived = waitUntil([&] { return loaded && (headerReady || !waitForHeader); }, 8000);
        // Drops every connection from the page, including the two lambdas above. A later loaded or
        // headerReady signal would otherwise write to flags whose frame is gone.
        shown->disconnect();
        // This is EXPECT rather than ASSERT, so a page that never arrived is still returned.
        // Callers then check only that the pointer is non-null.
        EXPECT_TRUE(arrived);
        return shown;
    }

    // Calls the row-selection delegate directly in section 0, as a user tap would.
    void tap(AlbumViewController &page, int row)
    {
        page.didSelectRow(*page.tableView(), ui::IndexPath::forRow(row, 0));
    }

    // The idiom follows the parameter. It is created per test, so the pad and phone runs never
    // share application state.
    ui::Application application{GetParam() == Page::Pad ? ui::UserInterfaceIdiom::Pad : ui::UserInterfaceIdiom::Phone};
    ui::ViewController opener;
};

} // namespace

// Runs each TEST_P once per layout, with the test names suffixed "Phone" and "Pad".
INSTANTIATE_TEST_SUITE_P(PhoneAndPad, AlbumPageTest, ::testing::Values(Page::Phone, Page::Pad),
                         [](const ::testing::TestParamInfo<Page> &param) {
                             return param.param == Page::Pad ? "Pad" : "Phone";
                         });

// Phone header: 160 high, with a 40-high band at y 120 (120 + 40 = 160) and a 100x100 cover at
// (10,10). The album label therefore starts at x 120, i.e. 10 + 100 + 10. Pad: 260 high, band at y
// 220, 200x200 cover, label at x 220.
TEST_P(AlbumPageTest, ShowsTheTracksUnderAHeaderMadeFromTheCover)
{
    AlbumViewController *page = open();
    ASSERT_TRUE(page);
    const bool pad = GetParam() == Page::Pad;
    EXPECT_EQ(page->sentAlbumID(), "900102");
    EXPECT_EQ(page->title(), "Concrete Bloom - Static Orchard");
    // The screen view is recorded under the same "album - artist" title as the page.
    EXPECT_TRUE(services.tracker.recordedScreenViews().contains("Concrete Bloom - Static Orchard"));

    ui::TableView &table = *page->tableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 12);
    // Only the first and last rows are checked. Rows are 44 high on the phone and 65 on the pad.
    for (int row : {0, 11})
        EXPECT_EQ(table.rectForRowAtIndexPath(ui::IndexPath::forRow(row, 0)).height(), pad ? 65 : 44);

    AlbumPageHeaderView *header = page->headerView();
    ASSERT_TRUE(header);
    const int width = table.viewport()->width();
    EXPECT_EQ(header->height(), pad ? 260 : 160);
    EXPECT_EQ(header->bandFrame(), QRect(0, pad ? 220 : 120, header->width(), 40));
    // The blurred cover starts 110 above the header's top. On the phone it ends at -110 + 270 =
    // 160, level with the header's bottom.
    EXPECT_EQ(header->blurredCoverFrame(), QRect(0, -110, header->width(), pad ? 360 : 270));
    EXPECT_EQ(header->width(), width);
    EXPECT_EQ(header->coverView()->geometry(), pad ? QRect(10, 10, 200, 200) : QRect(10, 10, 100, 100));
    EXPECT_EQ(header->albumLabel()->text(), "Concrete Bloom");
    EXPECT_EQ(header->artistLabel()->text(), "Static Orchard");
    EXPECT_EQ(header->genreLabel()->text(), "Rock");
    EXPECT_EQ(header->releaseLabel()->text(), "2014-03-17T07:00:00Z");
    EXPECT_EQ(header->albumLabel()->x(), pad ? 220 : 120);
    EXPECT_LE(header->albumLabel()->geometry().right(), width) << "texts end with the header";
    EXPECT_FALSE(header->blurredCover().isNull());
    // The band takes the page's second cover colour.
    EXPECT_EQ(header->bandColor(), *page->secondColor());
    EXPECT_EQ(table.tableFooterView()->findChild<ui::Label *>()->text(), "©℗ 2012 Ironside Music");
}

// The dark cover gives a white title and light status-bar content; the light cover gives black and
// the default style. In both cases the bar tint keeps the first colour's RGB at about 0.8 alpha,
// and the tint colour is the second colour. Popping the page must restore the bar exactly as it
// was.
TEST_P(AlbumPageTest, TheBarTakesTheCoverColoursAndGetsItsLookBackWhenThePageGoes)
{
    struct Case {
        const char *cover;
        QColor title;
        ui::Application::StatusBarStyle statusBar;
    };
    for (const Case &c : {Case{"dark.png", Qt::white, ui::Application::StatusBarStyle::LightContent},
                          Case{"light.png", Qt::black, ui::Application::StatusBarStyle::Default}}) {
        SCOPED_TRACE(c.cover);
        serveTracks(3, c.cover);
        ui::ViewController below;
        show(below);
        // Snapshot of the bar taken before the push, compared after the pop.
        const ui::NavigationBarLook before = ui::NavigationBarLook::of(*navigation->navigationBar());
        AlbumViewController *page = open(true, &below);
        ASSERT_TRUE(page && page->firstColor());
        ui::NavigationBar &bar = *navigation->navigationBar();
        EXPECT_EQ(bar.titleColor(), c.title);
        EXPECT_EQ(application.statusBarStyle(), c.statusBar);
        EXPECT_EQ(bar.barTintColor().rgb(), page->firstColor()->rgb());
        EXPECT_NEAR(bar.barTintColor().alphaF(), 0.8, 0.01);
        EXPECT_EQ(bar.tintColor(), *page->secondColor());

        navigation->popViewController(false);
        EXPECT_EQ(ui::NavigationBarLook::of(bar), before);
    }
}

// Rows 0 and 9 give track numbers "1" and "10", so the number is row + 1 as text, not the padded
// title. The year "2014" is the first four characters of "2014-03-17T07:00:00Z". The search text
// is the escaped "title - artist".
TEST_P(AlbumPageTest, ATrackOpensItsSearchWithSevenTagsNumberedFromOne)
{
    for (const auto &[row, track, title] : {std::tuple{0, "1", "Track 1"}, std::tuple{9, "10", "Track 10"}}) {
        SCOPED_TRACE(track);
        AlbumViewController *page = open();
        tap(*page, row);
        auto *search = waitForTop<SearchViewController>();
        ASSERT_TRUE(search);
        ASSERT_TRUE(search->metaData().has_value());
        const TrackMetadata &metadata = *search->metaData();
        EXPECT_EQ(search->text(), CatalogueAPI::escapeTerm(QStringLiteral("%1 - Static Orchard").arg(title)));
        EXPECT_EQ(metadata.track, track);
        EXPECT_EQ(metadata.trackName, title);
        EXPECT_EQ(metadata.artist, "Static Orchard");
        EXPECT_EQ(metadata.album, "Concrete Bloom");
        EXPECT_EQ(metadata.genre, "Rock");
        EXPECT_EQ(metadata.year, "2014");
        EXPECT_FALSE(graphics::ImageData::decode(metadata.albumArt).isNull());
    }
}

// Whether or not it carries the track's tags, the search a track opens hands its downloads to the
// queue of the services the page was made with.
TEST_P(AlbumPageTest, ATracksSearchDownloadsToThePagesQueue)
{
    for (const bool assume : {true, false}) {
        SCOPED_TRACE(assume ? "with tags" : "plain");
        // The setting is changed before the page is opened, so each loop iteration sees only its
        // own value.
        services.settings().setValue(settingsKeys::searchAssume, assume);
        AlbumViewController *page = open();
        tap(*page, 0);
        auto *search = waitForTop<SearchViewController>();
        ASSERT_TRUE(search);
        EXPECT_EQ(search->metaData().has_value(), assume);
        // Both the tagged and the plain search must use the fixture's queue, which SetUp put into
        // services.downloads.
        EXPECT_EQ(search->downloadQueue(), &downloads);
    }
}

TEST_P(AlbumPageTest, WithoutSearchAssumeATrackOpensAPlainSearch)
{
    services.settings().setValue(settingsKeys::searchAssume, false);
    AlbumViewController *page = open();
    tap(*page, 1);
    auto *search = waitForTop<SearchViewController>();
    ASSERT_TRUE(search);
    EXPECT_FALSE(search->metaData().has_value());
}

// "missing.png" fails and "silent.png" never answers, so open waits without the header. A release
// date of "99" is passed through whole as the year.
TEST_P(AlbumPageTest, ACoverThatFailsOrNeverComesStillOpensTheSearchWithoutIt)
{
    for (const char *coverName : {"missing.png", "silent.png"}) {
        SCOPED_TRACE(coverName);
        serveTracks(2, coverName, "99");
        AlbumViewController *page = open(false);
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->firstColor().has_value());
        EXPECT_EQ(page->title(), "Concrete Bloom - Static Orchard");
        tap(*page, 1);
        // The timeout covers the page's own cover wait, coverWaitMs, plus a margin, because a
        // hanging cover delays the search by up to that long.
        auto *search = waitForTop<SearchViewController>(AlbumViewController::coverWaitMs + 4000);
        ASSERT_TRUE(search);
        ASSERT_TRUE(search->metaData().has_value());
        EXPECT_TRUE(search->metaData()->albumArt.isEmpty());
        // Row 1 still gets track number "2" when the cover is missing.
        EXPECT_EQ(search->metaData()->track, "2");
        EXPECT_EQ(search->metaData()->year, "99");
    }
}

// With isSettingTags set and a receiver at the root, tapping row 2 hands back "Track 3" with track
// "3" instead of opening a search. The page then pops back to the editor, leaving the editor alone
// on the stack.
TEST_P(AlbumPageTest, ATrackGoesBackToTheTagEditorWaitingBelow)
{
    foundation::Settings &settings = services.settings();
    WaitingEditor editor(settings);
    settings.setValue(settingsKeys::isSettingTags, true);
    AlbumViewController *page = open(true, &editor);
    ASSERT_TRUE(page);
    tap(*page, 2);
    ASSERT_TRUE(waitUntil([&] { return !editor.received.isEmpty(); }));
    ASSERT_EQ(editor.received.size(), 1);
    const TagHandOff &tags = editor.received.constFirst();
    EXPECT_EQ(tags.title, "Track 3");
    EXPECT_EQ(tags.artist, "Static Orchard");
    EXPECT_EQ(tags.album, "Concrete Bloom");
    EXPECT_EQ(tags.genre, "Rock");
    EXPECT_EQ(tags.track, "3");
    EXPECT_EQ(tags.year, "2014");
    EXPECT_FALSE(graphics::ImageData::decode(tags.albumArt).isNull());
    ASSERT_TRUE(waitUntil([&] { return top() == &editor; }));
    EXPECT_EQ(navigation->viewControllers().size(), 1);
}

// The hand-off with no cover must delete the stored tagAlbumArt key rather than leave the older
// bytes for the editor to pick up.
TEST_P(AlbumPageTest, AHandOffWithoutACoverRemovesAnOlderCover)
{
    foundation::Settings &settings = services.settings();
    settings.setValue(settingsKeys::tagAlbumArt, QByteArray("an older cover"));
    serveTracks(2, "missing.png");
    WaitingEditor editor(settings);
    settings.setValue(settingsKeys::isSettingTags, true);
    AlbumViewController *page = open(false, &editor);
    tap(*page, 0);
    ASSERT_TRUE(waitUntil([&] { return !editor.received.isEmpty(); }));
    EXPECT_TRUE(editor.received.constFirst().albumArt.isEmpty());
    EXPECT_FALSE(settings.contains(settingsKeys::tagAlbumArt.name));
}

// The root here is a plain ViewController, not a TagHandOffReceiver. The stale flag is cleared and
// a search opens, while tag values typed earlier stay untouched.
TEST_P(AlbumPageTest, ALeftOverLookupFlagWithNoEditorBelowIsClearedAndTheSearchOpens)
{
    foundation::Settings &settings = services.settings();
    settings.setValue(settingsKeys::tagTitle, QStringLiteral("typed by hand"));
    settings.setValue(settingsKeys::isSettingTags, true);
    AlbumViewController *page = open();
    tap(*page, 0);
    ASSERT_TRUE(waitForTop<SearchViewController>());
    EXPECT_FALSE(settings.value(settingsKeys::isSettingTags));
    EXPECT_EQ(settings.value(settingsKeys::tagTitle), "typed by hand");
}

TEST_P(AlbumPageTest, AnAnswerWithoutTracksOrWithHolesShowsWhatThereIs)
{
    // No tracks at all; then two tracks that lack most keys (the second lacks all of them).
    for (const auto &[body, rows] : {std::pair{QByteArray(R"({"response":[]})"), 0},
                                     std::pair{QByteArray(R"({"response":[{"trackName":"Lonely"},{}]})"), 2}}) {
        SCOPED_TRACE(rows);
        // The raw body replaces the catalogueAnswer route so that the exact JSON shape is under
        // test.
        server.http().route("/app/albumTracks.php", testsupport::FakeResponse::text(body));
        AlbumViewController *page = open(false);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->state(), AlbumViewController::State::Shown);
        EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), rows);
        EXPECT_EQ(page->albumName().size(), rows);
        EXPECT_EQ(page->copyright().size(), rows);
        if (rows == 0) {
            EXPECT_FALSE(page->headerView());
            page->searchArtist();
            EXPECT_EQ(ui::DialogHook::instance().openCount(), 0) << "no sheet about an album that is not there";
        } else {
            EXPECT_EQ(page->trackName(), QStringList({"Lonely", ""}));
            tap(*page, 1);
            EXPECT_TRUE(waitForTop<SearchViewController>());
        }
    }
}

TEST_P(AlbumPageTest, AFailedRequestSaysSoAndLeavesThePageEmpty)
{
    // A 500 status leaves the page in State::Failed with no rows. It also shows one alert with a
    // non-empty message and a single "Ok" button.
    server.http().route("/app/albumTracks.php", testsupport::FakeResponse::text("gone", "text/html", 500));
    AlbumViewController *page = open(false);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->state(), AlbumViewController::State::Failed);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
    const auto alert = ui::DialogHook::instance().last();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, AlbumViewController::failureAlertTitle());
    EXPECT_FALSE(alert->message.isEmpty());
    EXPECT_EQ(alert->buttonTitles, QStringList{"Ok"});
}

// On either page the sheet takes the dialog keys: Down or Tab moves to "More by Artist", Enter takes it.
TEST_P(AlbumPageTest, TheSheetsChoicesAreReachedWithTheKeyboard)
{
    AlbumViewController *page = open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const Qt::Key step : {Qt::Key_Down, Qt::Key_Tab}) {
        SCOPED_TRACE(step == Qt::Key_Down ? "Down" : "Tab");
        page->tableView()->setFocus();
        for (const Qt::Key key : {Qt::Key_Menu, step, Qt::Key_Return}) {
            QWidget *focus = QApplication::focusWidget();
            ASSERT_TRUE(focus);
            QTest::keyClick(focus, key);
        }
        auto *artistPage = qobject_cast<ArtistViewController *>(top());
        ASSERT_TRUE(artistPage);
        EXPECT_EQ(artistPage->artistString(), "Static Orchard");
        EXPECT_EQ(ui::DialogHook::instance().openCount(), 0);
        navigation->popViewController(false);
        ASSERT_EQ(top(), page);
    }
}

// The sheet is titled "album - artist" and offers Share, More by Artist and Cancel. Copy in the
// Share dialog puts album, artist and cover URL on the clipboard, joined by newlines.
TEST_P(AlbumPageTest, TheSheetSharesTheTextsAndOpensTheArtist)
{
    AlbumViewController *page = open();
    // The menu key opens the sheet, as the bar button does.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    page->tableView()->setFocus();
    QTest::keyClick(page->tableView(), Qt::Key_Menu);
    auto sheet = ui::DialogHook::instance().last();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title, "Concrete Bloom - Static Orchard");
    EXPECT_EQ(sheet->buttonTitles, QStringList({"Share", "More by Artist", "Cancel"}));

    // Button 0 of the sheet is Share, which opens a second dialog that becomes last().
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(0));
    auto share = ui::DialogHook::instance().last();
    ASSERT_TRUE(share);
    EXPECT_EQ(share->title, "Share");
    // Copy is found by its title because the Share dialog's button order is not fixed here.
    const int copy = int(share->buttonTitles.indexOf("Copy"));
    ASSERT_GE(copy, 0);
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(copy));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "Concrete Bloom\nStatic Orchard\n" + cover("dark.png"));

    // Opens the same sheet again. Button 1 is "More by Artist", which pushes the artist page.
    page->searchArtist();
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(1));
    auto *artistPage = qobject_cast<ArtistViewController *>(top());
    ASSERT_TRUE(artistPage);
    EXPECT_EQ(artistPage->artistString(), "Static Orchard");
}
