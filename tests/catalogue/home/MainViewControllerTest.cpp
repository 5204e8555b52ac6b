/*
 * Tests for the home screen controller: it asks a fake backend for four object classes
 * (FeaturedAlbums, MoreAlbums, FeaturedTabs and FeaturedSlider) and builds two album strips, a
 * rounded strip and an image slider from the answers. The controller is pushed on a navigation
 * controller, so opening an album pushes an album page and logs a "Sending the link" line that
 * openedAlbums reads back. SetUp points the services at the fake server and sets the settings that
 * keep the first-run notice away, and load shows the view and waits for pageCompleted, which comes
 * once every query has been answered. The tests go on to failures, wrong keys, the notice, the
 * banner, screen tracking and keyboard order.
 */
#include "catalogue/MainViewController.h"

#include "catalogue/AlbumStripView.h"
#include "catalogue/AlbumViewController.h"
#include "catalogue/iPad_AlbumViewController.h"
#include "catalogue/CatalogueAPI.h"
#include "catalogue/CatalogueSettings.h"
#include "catalogue/RoundedAlbumStripView.h"

#include "foundation/Settings.h"
#include "support/LogCapture.h"
#include "services/AdBannerView.h"
#include "services/Analytics.h"
#include "services/BackendService.h"
#include "support/FakeAppServices.h"
#include "support/FakeBackendServer.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/DialogHook.h"
#include "ui/ImageSlider.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"

#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QApplication>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using testsupport::FakeBackendServer;
using testsupport::FakeResponse;
using testsupport::waitUntil;

namespace {

// One backend row for a strip. The position decides the order on screen, not the order in the
// array, and the cover address points at a loopback port where nothing answers.
QJsonObject album(int position, const QString &albumID, const QString &name = QStringLiteral("An Album"))
{
    return {{"position", position}, {"albumID", albumID}, {"albumName", name},
            {"artistName", "Someone"}, {"imageURL", "http://127.0.0.1:1/cover.png"}};
}

// Slider rows in the given order; their image addresses are empty, so the slider keeps its
// placeholder.
QJsonArray slides(std::initializer_list<std::pair<int, const char *>> positionsAndIDs)
{
    QJsonArray objects;
    for (const auto &[position, albumID] : positionsAndIDs)
        objects.append(QJsonObject{{"position", position}, {"albumID", albumID}, {"imageURL", ""}});
    return objects;
}

// A home screen in a navigation controller, over a fake backend.
class MainViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backend must be pointed at the fake server before any test loads the page, because
        // loading sends the queries at once.
        server.configure(appServices.backend);
        quietSettings(appServices.settings());
        // Clears earlier dialog records so a test's count of shown dialogs starts from zero.
        ui::DialogHook::instance().clear();
    }
    // The notice already shown, and the album pages that covers open asking a catalogue that is
    // not there, on loopback.
    static void quietSettings(foundation::Settings &settings)
    {
        settings.setBool(MainViewController::firstMessageKey, true);
        settings.setString(CatalogueSettings::catalogueBaseURLKey, testsupport::FakeHttpServer::refusedUrl().toString());
    }
    void TearDown() override
    {
        // Presses the first button of every dialog still open, so no dialog outlives the test.
        while (ui::DialogHook::instance().openCount() > 0)
            ui::DialogHook::instance().pressButton(0);
    }

    // Loads the page and waits until every query has been answered.
    void load()
    {
        bool completed = false;
        // Connected before the view is shown, because showing it is what loads the view here and
        // starts the queries.
        QObject::connect(&home, &MainViewController::pageCompleted, [&] { completed = true; });
        // 320 by 524 in all; under the 44-point bar this leaves the 480-high home view that the
        // banner test relies on.
        navigation.view()->resize(320, 524);
        navigation.view()->show();
        ASSERT_TRUE(home.isViewLoaded());
        ASSERT_TRUE(waitUntil([&] { return completed; }));
    }

    QStringList openedAlbums() const
    {
        QStringList ids;
        for (const QString &line : log.lines()) {
            // The prefix is 42 characters long, so mid(42) keeps what follows it, and chopped(1)
            // drops the line's last character.
            if (line.startsWith("Sending the link you asked of me -------> "))
                ids << line.mid(42).chopped(1);
        }
        return ids;
    }

    // Members are built in this order: the server and log capture first, then the services, the
    // controller that uses them and the navigation controller that holds the controller, and they
    // are destroyed in reverse.
    FakeBackendServer server;
    testsupport::LogCapture log;
    testsupport::FakeAppServices appServices;
    MainViewController home{appServices};
    ui::NavigationController navigation{&home};
};

} // namespace

TEST_F(MainViewControllerTest, FillsTheStripsAndTheSliderFromTheirClasses)
{
    // The albums arrive out of order; the strip sorts them by position, so "First" at position 0
    // comes first and the second button opens "12".
    server.setObjects("FeaturedAlbums", {album(1, "12"), album(0, "11", "First"), album(2, "13")});
    server.setObjects("MoreAlbums", {album(0, "21")});
    server.setObjects("FeaturedTabs", {album(0, "31"), album(1, "32")});
    server.setObjects("FeaturedSlider", slides({{1, "42"}, {0, "41"}}));
    load();

    ASSERT_TRUE(home.featuredAlbumsStrip());
    ASSERT_TRUE(home.moreAlbumsStrip());
    // Stacked under the slider at these heights: featured at 170, rounded at 295 (170 + 125) and
    // more at 390.
    EXPECT_EQ(home.featuredAlbumsStrip()->geometry(), QRect(0, 170, 320, 125));
    EXPECT_EQ(home.moreAlbumsStrip()->geometry(), QRect(0, 390, 320, 125));
    EXPECT_EQ(home.roundedScroller()->geometry(), QRect(0, 295, 320, 127));
    EXPECT_EQ(home.featuredAlbumsStrip()->items().size(), 3);
    EXPECT_EQ(home.featuredAlbumsStrip()->items().constFirst()->title, "First");
    EXPECT_EQ(home.roundedScroller()->items().size(), 2);
    // The FeaturedTabs rows are shown without titles.
    EXPECT_TRUE(home.roundedScroller()->items().constFirst()->title.isEmpty());
    EXPECT_EQ(home.imageSlider()->numberOfSlides(), 2);
    // Slides are sorted by position, so rows 42 then 41 become ids 41 then 42.
    EXPECT_EQ(home.slideAlbumIDs(), QStringList({"41", "42"}));
    EXPECT_EQ(home.imageSlider()->displayedImage(0).name(), "placeholder.png");

    // A wide window: the strips take its width, the phone-wide slider stands in the middle.
    navigation.view()->resize(1000, 700);
    EXPECT_EQ(home.featuredAlbumsStrip()->width(), 1000);
    EXPECT_EQ(home.roundedScroller()->width(), 1000);
    // The 330-wide slider is centred: (1000 - 330) / 2 = 335.
    EXPECT_EQ(home.imageSlider()->geometry(), QRect(335, 0, 330, 140));
    // The banner keeps 110 points from the bottom of the 656-high home view under the 44-point
    // bar: 700 - 44 - 110 = 546.
    EXPECT_EQ(home.bannerView()->y(), 700 - 44 - 110);

    // A cover opens its album: the id as the backend gave it, on the home's navigation controller.
    home.featuredAlbumsStrip()->itemButtons()[1]->click();
    home.roundedScroller()->itemButtons()[1]->click();
    EXPECT_EQ(openedAlbums(), QStringList({"12", "32"}));
    // The home plus one page for each of the two clicks.
    ASSERT_EQ(navigation.viewControllers().size(), 3);
    auto *page = dynamic_cast<AlbumViewController *>(navigation.topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->sentAlbumID(), "32");
    // In this layout the page is the plain album page, not the tablet one.
    EXPECT_EQ(dynamic_cast<iPad_AlbumViewController *>(page), nullptr);
}

TEST_F(MainViewControllerTest, AnEmptyClassGivesAnEmptyStripWithItsSeparator)
{
    // No objects are set, so every class answers with no rows.
    load();
    for (AlbumStrip *strip : std::initializer_list<AlbumStrip *>{home.featuredAlbumsStrip(), home.roundedScroller(),
                                                                home.moreAlbumsStrip()}) {
        ASSERT_TRUE(strip);
        EXPECT_TRUE(strip->itemButtons().isEmpty());
        EXPECT_EQ(strip->contentSize().width(), 10);
        // Every strip still gets its named separator view and a content width of just the 10-point
        // margin.
        EXPECT_TRUE(strip->findChild<ui::ImageView *>("separator"));
    }
    ASSERT_TRUE(home.imageSlider());
    EXPECT_EQ(home.imageSlider()->numberOfSlides(), 0);
}

// The tapped index counts slides in their sorted order, not the position values: with positions 1
// to 3, index 0 opens "a". With a repeated position, index 1 still opens "b", and an index beyond
// the slides opens nothing.
TEST_F(MainViewControllerTest, ASlideTapOpensTheAlbumShownOnceWhateverThePositions)
{
    const struct {
        const char *name;
        QJsonArray objects;
        int tapped;
        QStringList opened;
    } cases[] = {
        {"positions from 0", slides({{0, "a"}, {1, "b"}, {2, "c"}}), 1, {"b"}},
        {"positions from 1", slides({{1, "a"}, {2, "b"}, {3, "c"}}), 0, {"a"}},
        {"duplicate positions", slides({{0, "a"}, {1, "b"}, {1, "c"}}), 1, {"b"}},
        {"beyond the slides", slides({{0, "a"}}), 3, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own server, services, controller and navigation stack, so no state
        // carries over between cases.
        FakeBackendServer backend;
        testsupport::FakeAppServices caseServices;
        quietSettings(caseServices.settings());
        backend.configure(caseServices.backend);
        backend.setObjects("FeaturedSlider", c.objects);
        testsupport::LogCapture taps;
        MainViewController screen(caseServices);
        ui::NavigationController stack(&screen);
        bool completed = false;
        QObject::connect(&screen, &MainViewController::pageCompleted, [&] { completed = true; });
        // Asking for the navigation controller's view loads the page without showing a window.
        stack.view();
        ASSERT_TRUE(waitUntil([&] { return completed; }));
        // The class changes after the page was built: the tap still opens what was shown.
        backend.setObjects("FeaturedSlider", slides({{0, "changed"}, {1, "changed"}, {2, "changed"}}));

        emit screen.imageSlider()->didTapSlide(c.tapped);
        QStringList opened;
        for (const QString &line : taps.lines()) {
            if (line.startsWith("Sending the link you asked of me -------> "))
                opened << line.mid(42).trimmed();
        }
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(stack.viewControllers().size(), 1 + c.opened.size());
        // The tap is answered from the rows loaded at first; the class is not asked again.
        EXPECT_EQ(backend.queryCount("FeaturedSlider"), 1);
    }
}

TEST_F(MainViewControllerTest, AFailedQueryIsOnlyLoggedAndLeavesItsPieceOut)
{
    server.setObjects("FeaturedAlbums", {album(0, "11")});
    // Three different failures: a server error, an HTML body and a JSON body whose results are not
    // an array.
    server.setAnswer("MoreAlbums", FakeResponse::text("oops", "text/plain", 500));
    server.setAnswer("FeaturedSlider", FakeResponse::text("<html>", "text/html"));
    server.setAnswer("FeaturedTabs", FakeResponse::text(R"({"results": 3})", "application/json"));
    load();

    EXPECT_TRUE(home.featuredAlbumsStrip());
    EXPECT_FALSE(home.moreAlbumsStrip());
    EXPECT_FALSE(home.imageSlider());
    // The rounded strip is still made, without buttons, when its answer is malformed, while the
    // slider and the more-albums strip are left out.
    ASSERT_TRUE(home.roundedScroller());
    EXPECT_TRUE(home.roundedScroller()->itemButtons().isEmpty());
    const QStringList errors = log.lines().filter(QRegularExpression("^Error: "));
    // One error line for each failed class, and no dialog tells the user.
    ASSERT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors.filter("{className: MoreAlbums, code: 500}").size() == 1) << errors.join('\n').toStdString();
    EXPECT_EQ(ui::DialogHook::instance().records().size(), 0u);
}

TEST_F(MainViewControllerTest, WrongKeysAreRefusedAndLogged)
{
    // The application id stays right but the key does not match, so the fake server refuses every
    // query.
    appServices.backend.setApplicationId(QString::fromUtf8(server.applicationId()), "stale-key");
    server.setObjects("FeaturedAlbums", {album(0, "11")});
    load();
    EXPECT_FALSE(home.featuredAlbumsStrip());
    // All four class queries are refused and each refusal is logged.
    EXPECT_EQ(log.lines().filter("code: 401").size(), 4);
}

TEST_F(MainViewControllerTest, TheNoticeShowsOnTheFirstLoadOnly)
{
    foundation::Settings &settings = appServices.settings();
    // With the flag removed this load counts as the first one.
    settings.remove(MainViewController::firstMessageKey);
    settings.synchronize();
    load();
    ASSERT_TRUE(waitUntil([] { return ui::DialogHook::instance().openCount() == 1; }));
    const ui::DialogHook::Record notice = *ui::DialogHook::instance().last();
    EXPECT_EQ(notice.title, "Acknowledgement");
    EXPECT_EQ(notice.buttonTitles, QStringList({"I understand!"}));
    EXPECT_TRUE(notice.message.startsWith("What is copyright? "));
    EXPECT_TRUE(notice.message.contains("\n\nWhat is copyright infringement? "));
    EXPECT_TRUE(notice.message.contains("\n8. Quaverly (app) does not process these searches."));
    // Recorded while the notice is still open, as a new launch reads it.
    settings.reload();
    EXPECT_TRUE(settings.boolForKey(MainViewController::firstMessageKey));

    // A second controller over the same settings shows no new dialog: the record count stays at
    // the one notice.
    MainViewController second(appServices);
    ui::NavigationController stack(&second);
    stack.view();
    bool completed = false;
    QObject::connect(&second, &MainViewController::pageCompleted, [&] { completed = true; });
    ASSERT_TRUE(waitUntil([&] { return completed; }));
    EXPECT_EQ(ui::DialogHook::instance().records().size(), 1u);
}

TEST_F(MainViewControllerTest, TheBannerNamesTheTestDeviceOnlyWhenOneIsSet)
{
    foundation::Settings &settings = appServices.settings();
    settings.remove("adTestDeviceID");
    load();
    ASSERT_TRUE(home.bannerView());
    // The banner uses this fixed ad unit.
    EXPECT_EQ(home.bannerView()->adUnitID(), "a08e4d2bf61c9e5");
    // Under the 44 points of the bar the home's view is 480 high.
    EXPECT_EQ(home.bannerView()->geometry(), QRect(0, 480 - 110, 320, 50));
    ASSERT_EQ(home.bannerView()->loadedRequests().size(), 1);
    // Without a stored test device id the request names no test devices.
    EXPECT_TRUE(home.bannerView()->loadedRequests().constFirst().testDevices.isEmpty());

    settings.setString("adTestDeviceID", "device-1");
    MainViewController second(appServices);
    second.view();
    ASSERT_TRUE(second.bannerView());
    // Only a controller built after the setting is stored names the device, and the setting is
    // removed again afterwards.
    EXPECT_EQ(second.bannerView()->loadedRequests().constFirst().testDevices, QStringList({"device-1"}));
    settings.remove("adTestDeviceID");
}

TEST_F(MainViewControllerTest, AppearingRecordsAScreenView)
{
    load();
    // The count before the transition, so screen views recorded while loading don't count.
    const qsizetype before = appServices.tracker.recordedScreenViews().size();
    home.beginAppearanceTransition(true, false);
    home.endAppearanceTransition();
    const QStringList views = appServices.tracker.recordedScreenViews();
    ASSERT_EQ(views.size(), before + 1);
    EXPECT_EQ(views.constLast(), "Featured");
}

TEST(HomeAlbumIDTest, AnAlbumIdFromTheBackendStaysOneQueryValue)
{
    QTemporaryDir folder;
    const foundation::Settings settings(folder.filePath("settings.json"));
    // The album id carries "&", "#" and a country of its own; all of it must stay inside the
    // single albumid value.
    const QUrl url = CatalogueAPI::albumTracksURL(settings, "9001&country=gb#top");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("albumid", QUrl::FullyDecoded), "9001&country=gb#top");
    // The only country value is the one the address is built with, which is "us" in these
    // settings.
    EXPECT_EQ(query.allQueryItemValues("country"), QStringList({"us"}));
    EXPECT_TRUE(url.fragment().isEmpty());
}

TEST_F(MainViewControllerTest, TabGoesDownThePageWhateverOrderTheAnswersCameIn)
{
    // "MoreAlbums" answers last, in slow pieces: its strip is made after the slider, yet comes last.
    server.setObjects("FeaturedAlbums", {album(0, "11"), album(1, "12"), album(2, "13")});
    server.setObjects("FeaturedTabs", {album(0, "31")});
    // The answer arrives 16 bytes at a time with 40 ms between pieces, so the MoreAlbums strip is
    // built after the others.
    FakeResponse slow = FakeResponse::text(
        QJsonDocument(QJsonObject{{"results", QJsonArray{album(0, "21")}}}).toJson(), "application/json");
    slow.chunkSize = 16;
    slow.chunkPauseMs = 40;
    server.setAnswer("MoreAlbums", slow);
    server.setObjects("FeaturedSlider", slides({{0, "41"}, {1, "42"}}));
    load();
    QWidget *window = navigation.view()->window();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    // Focus starts on the slider, the first stop of the page.
    home.imageSlider()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), home.imageSlider());

    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), home.featuredAlbumsStrip());
    // Tabbing into a strip shows the focus ring on its focused cover, which is the first one here.
    EXPECT_TRUE(home.featuredAlbumsStrip()->itemButtons()[0]->showsFocusRing());
    press(Qt::Key_Right);
    EXPECT_EQ(home.featuredAlbumsStrip()->focusedItemIndex(), 1);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), home.roundedScroller());
    // Leaving the strip hides the ring on the cover it had reached.
    EXPECT_FALSE(home.featuredAlbumsStrip()->itemButtons()[1]->showsFocusRing());
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), home.moreAlbumsStrip());
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    // Two steps back, from the more-albums strip through the rounded strip, reach the featured
    // strip again.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), home.featuredAlbumsStrip());
    // The strip still knows the cover it had reached, so the ring comes back on index 1 and Return
    // opens "12".
    EXPECT_TRUE(home.featuredAlbumsStrip()->itemButtons()[1]->showsFocusRing());
    press(Qt::Key_Return);
    EXPECT_EQ(openedAlbums(), QStringList({"12"}));
}
