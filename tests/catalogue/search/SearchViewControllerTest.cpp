/*
 * Tests SearchViewController alone against a fake catalogue and fake music sites. Across the tests
 * it covers how the search term is escaped and the ad banner, falling back to a site when the
 * search fails, dropping stale answers, track tags on downloads, previews and their teardown,
 * links that are not web addresses, and row heights. SetUp gives each test a fresh install that is
 * launched and has its catalogue and site addresses written into settings. It also serves the
 * three song files with one small audio body. choose() taps a row and presses a sheet button found
 * by its title, and downloads() reaches the app's download queue so each test can inspect what was
 * queued.
 */
#include "catalogue/DownloadObject.h"
#include "catalogue/DownloadQueue.h"
#include "catalogue/SearchViewController.h"
#include "catalogue/SongPreview.h"

#include "support/FakeCatalogueServer.h"
#include "support/FakeSiteServers.h"
#include "support/LaunchFixture.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "common/SettingsKeys.h"
#include "foundation/Paths.h"
#include "media/StreamPlayer.h"
#include "common/AppServices.h"
#include "services/Analytics.h"
#include "support/FakeAppServices.h"
#include "ui/DialogHook.h"

using testsupport::FakeCatalogueServer;
using testsupport::FakeResponse;
using testsupport::FakeSiteServers;
using testsupport::Mp3Fixture;
using testsupport::waitUntil;
using Endpoint = FakeCatalogueServer::Endpoint;

namespace {

// The catalogue and sites members are built when the fixture is constructed, before SetUp runs.
// Their addresses therefore already exist when SetUp writes them into settings.
class SearchViewControllerTest : public LaunchFixture {
protected:
    void SetUp() override
    {
        // Each test starts from an empty music folder, store, settings and download cache, whatever
        // the tests before it in this program downloaded.
        freshInstallation();
        // Also removes the download cache folder, so no file from an earlier test can satisfy a
        // download here.
        QDir(foundation::Paths::cachesDirectory()).removeRecursively();
        // No first-run notice over the screens under test.
        settings().setBool("firstMessage", true);
        launch();
        // The fakes are pointed to only after launch() has set up the settings.
        catalogue.useAsCatalogue(settings());
        sites.useInSettings(settings());
        // With searchAssume on, downloads carry the tags of the track the screen was opened with,
        // as the tags test shows.
        settings().setValue(settingsKeys::searchAssume, true);
        ui::DialogHook::instance().clear();
        const QByteArray song = Mp3Fixture::tagBytes({.title = QString("T")}) + Mp3Fixture::audioFrames(3);
        for (const char *path : {"/files/sound-of-silence.mp3", "/files/mrs-robinson.mp3", "/files/joga.mp3"})
            catalogue.http().route(path, FakeResponse::text(song, "audio/mpeg"));
    }
    void TearDown() override
    {
        while (ui::DialogHook::instance().openCount() > 0)
            ui::DialogHook::instance().pressButton(0);
        LaunchFixture::TearDown();
    }

    // A search counts as answered once rows exist and the activity image is hidden again.
    static bool answered(const SearchViewController &screen)
    {
        return screen.rows().count() > 0 && !screen.activityView()->isActivityImageShown();
    }
    DownloadQueue &downloads() { return *delegate->downloadQueue(); }
    // The most recently queued download object.
    const DownloadObject &lastDownload() { return *downloads().downloadObjects().back(); }
    // Taps the row and presses the action sheet's button.
    void choose(SearchViewController &screen, int row, const QString &button)
    {
        screen.didSelectRow(*screen.table(), {0, row});
        const auto sheet = ui::DialogHook::instance().last();
        ASSERT_TRUE(sheet && sheet->kind == ui::DialogHook::Kind::ActionSheet);
        // Finding the button by its title keeps the tests independent of the order of the sheet's
        // buttons.
        ASSERT_TRUE(ui::DialogHook::instance().pressButton(int(sheet->buttonTitles.indexOf(button))));
    }

    FakeCatalogueServer catalogue;
    FakeSiteServers sites;
};

// Worked example: the term arrives with "%20" already in it. It is decoded once to a space for the
// box and the screen view, then the whole term is encoded once for the request. The space becomes
// %20 and "&" becomes %26, with no double-encoded %2520.
TEST_F(SearchViewControllerTest, AScreenOpenedWithATermSearchesOnceWithTheTermEscapedOnce)
{
    testsupport::FakeAppServices appServices{settings()};
    auto screen = SearchViewController::initWithSearch("Sound%20of Silence - Simon & Garfunkel", appServices);
    EXPECT_EQ(screen->search()->text(), "Sound of Silence - Simon & Garfunkel");
    EXPECT_EQ(appServices.tracker.recordedScreenViews().constLast(), "Sound of Silence - Simon & Garfunkel");
    ASSERT_TRUE(waitUntil([&] { return answered(*screen); }));
    ASSERT_EQ(catalogue.requestCount(Endpoint::SongSearch), 1);
    const QByteArray line = catalogue.requestLines().constFirst();
    EXPECT_TRUE(line.contains("q=Sound%20of%20Silence%20-%20Simon%20%26%20Garfunkel&count=40")) << line.toStdString();
    // The catalogue's fixture answer has these three songs, and the third song's duration is shown
    // as given.
    EXPECT_EQ(screen->rows().titles, (QStringList{"The Sound of Silence", "Mrs. Robinson", "Jóga"}));
    EXPECT_EQ(screen->rows().duration.at(2), "5:05");
    EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 3);

    services::AdBannerView *banner = screen->bannerView();
    ASSERT_NE(banner, nullptr);
    // The ad unit ID is compared exactly as the screen sets it. The banner belongs to this screen
    // and has loaded exactly one request.
    EXPECT_EQ(banner->adUnitID(), "a08e4d2bf61c9e5");
    EXPECT_EQ(banner->rootViewController(), screen.get());
    EXPECT_EQ(banner->loadedRequests().size(), 1);
}

// When the catalogue answers with a server error, the screen shows an alert and a "No Results"
// placeholder row. It then searches a site and appends the site's hits after the placeholder.
TEST_F(SearchViewControllerTest, AFailedSearchFallsBackToTheSiteWithTheNoResultsRowFirstAndTheHitsAfterIt)
{
    catalogue.setVariant(Endpoint::SongSearch, FakeCatalogueServer::Variant::ServerError);
    // The site's page comes slowly, so the placeholder is seen before the hits.
    FakeResponse page = FakeResponse::text(
        FakeSiteServers::searchPage(FakeSiteServers::Site::MP3Skull,
                                    {{"The Glass Harbour", "Paper Moons", catalogue.http().url("/files/joga.mp3").toString()},
                                     {"The Glass Harbour", "Paper Moons (Live)",
                                      catalogue.http().url("/files/mrs-robinson.mp3").toString()}}),
        "text/html");
    // Sending 256 bytes every 100 ms delays the hits long enough for the alert and the placeholder
    // to be checked first.
    page.chunkSize = 256;
    page.chunkPauseMs = 100;
    sites.serveSearchPage(FakeSiteServers::Site::MP3Skull, "Paper Moons", page);
    SearchViewController &screen = *dynamic_cast<SearchViewController *>(delegate->searchView());
    screen.view();
    screen.search()->setText("Paper Moons");
    screen.searchBarSearchButtonClicked(*screen.search());

    ASSERT_TRUE(waitUntil([&] { return screen.rows().count() > 0; }));
    const auto alert = ui::DialogHook::instance().last();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Did not recieve refrences");
    EXPECT_FALSE(alert->message.isEmpty());
    EXPECT_EQ(screen.rows().titles, QStringList{"No Results"});
    EXPECT_EQ(screen.rows().artist, QStringList{"Please try again."});
    // Dismisses the error alert so the hits can be awaited with no dialog open.
    ui::DialogHook::instance().pressButton(0);

    ASSERT_TRUE(waitUntil([&] { return screen.rows().count() == 3; }));
    EXPECT_EQ(screen.rows().titles.at(0), "No Results") << "the placeholder stays first";
    EXPECT_EQ(screen.rows().artist.at(0), "Please try again.");
    // Trimmed, since a site's title and artist may keep spaces around them.
    EXPECT_EQ(screen.rows().titles.at(1).trimmed(), "Paper Moons");
    EXPECT_EQ(screen.rows().artist.at(1).trimmed(), "The Glass Harbour");
    EXPECT_EQ(screen.rows().titles.at(2).trimmed(), "Paper Moons (Live)");
    // A site hit has no duration, so all three duration cells, the placeholder's included, are
    // empty.
    EXPECT_EQ(screen.rows().duration, (QStringList{"", "", ""}));
    EXPECT_EQ(screen.table()->numberOfRowsInSection(0), 3);

    // The placeholder offers nothing, before the hits and after them: it has no file.
    const size_t shown = ui::DialogHook::instance().records().size();
    // If selecting the placeholder opened a sheet, the count of recorded dialogs would grow.
    screen.didSelectRow(*screen.table(), {0, 0});
    EXPECT_EQ(ui::DialogHook::instance().records().size(), shown);
    // cellForRow returns a new cell that the test owns and frees.
    const std::unique_ptr<ui::TableViewCell> placeholder = screen.cellForRow(*screen.table(), {0, 0});
    EXPECT_EQ(placeholder->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    EXPECT_NE(screen.cellForRow(*screen.table(), {0, 1})->selectionStyle(), ui::TableViewCellSelectionStyle::None);

    // A site hit is downloaded from its link like any other row.
    choose(screen, 1, "Download");
    EXPECT_EQ(downloads().downloadObjects().size(), 1u);
    // simplified() collapses the spaces that the site parts bring into "title - artist".
    EXPECT_EQ(lastDownload().fileName().simplified(), "Paper Moons - The Glass Harbour");
    // Waits for either outcome, so a failure reports its reason instead of running into the
    // timeout.
    ASSERT_TRUE(waitUntil([&] { return lastDownload().isFinished() || lastDownload().isFailed(); }));
    EXPECT_TRUE(lastDownload().isFinished()) << lastDownload().failureReason().toStdString();
}

// Two searches run in turn. The answer to the first, older search is slowed down, and it must not
// change the rows once the second search has answered.
TEST_F(SearchViewControllerTest, AnAnswerToAnOlderSearchIsDropped)
{
    // The older search's answer trickles in; the newer one's comes at once.
    int oldAnswersSent = 0;
    // One handler serves both searches. It slows only the query that starts with "q=old", to 64
    // bytes every 100 ms.
    catalogue.http().route("/app/mp3Search.php", [&](const testsupport::FakeRequest &request) {
        FakeResponse answer = FakeResponse::text(catalogue.fixture("songSearch.json"), "text/html");
        if (request.query.startsWith("q=old")) {
            ++oldAnswersSent;
            answer.chunkSize = 64;
            answer.chunkPauseMs = 100;
        }
        return answer;
    });
    testsupport::FakeAppServices appServices{settings()};
    SearchViewController screen(appServices);
    screen.view();
    screen.searchWithTerm("old");
    // The newer search starts only after the older request has reached the server, so the older
    // answer is already on its way.
    ASSERT_TRUE(waitUntil([&] { return oldAnswersSent == 1; }));
    screen.searchWithTerm("new");
    ASSERT_TRUE(waitUntil([&] { return answered(screen); }));
    EXPECT_EQ(screen.rows().count(), 3);
    // Long enough for the trickled answer to have arrived, had it been listened to.
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(screen.rows().count(), 3) << "the older answer was not appended";
    // The screen's title shows the newer term.
    EXPECT_EQ(screen.text(), "new");
}

// A screen opened with track tags passes them to a download only while searchAssume is on. The
// shared search screen has no tags, so its downloads carry none at either setting.
TEST_F(SearchViewControllerTest, DownloadsCarryTheTracksTagsOnlyWithTheSwitchOn)
{
    TrackMetadata track;
    track.trackName = "The Sound of Silence";
    track.artist = "Simon & Garfunkel";
    auto screen = SearchViewController::initWithSearch("The Sound of Silence - Simon & Garfunkel", track, delegate->services());
    ASSERT_TRUE(waitUntil([&] { return answered(*screen); }));

    choose(*screen, 0, "Download");
    EXPECT_EQ(lastDownload().metadataDictionary(), track);
    EXPECT_EQ(lastDownload().fileName(), "The Sound of Silence - Simon & Garfunkel");

    // Turning the setting off between two downloads from the same screen shows that it is read on
    // each download.
    settings().setValue(settingsKeys::searchAssume, false);
    choose(*screen, 1, "Download");
    EXPECT_FALSE(lastDownload().metadataDictionary().has_value());

    // The shared screen has no tags: its downloads go without, with the switch on too.
    settings().setValue(settingsKeys::searchAssume, true);
    SearchViewController &shared = *dynamic_cast<SearchViewController *>(delegate->searchView());
    shared.view();
    shared.searchWithTerm("Simon");
    ASSERT_TRUE(waitUntil([&] { return answered(shared); }));
    choose(shared, 2, "Download");
    EXPECT_FALSE(lastDownload().metadataDictionary().has_value());
    // The download name is built as "title - artist" from the third row.
    EXPECT_EQ(lastDownload().fileName(), "Jóga - Björk");
}

// A preview streams the whole file and logs the player becoming ready. Its Download button queues
// the file with the screen's tags, releases the player and clears the tags, so they are used once.
TEST_F(SearchViewControllerTest, ThePreviewStreamsAndItsDownloadCarriesTheTagsOnce)
{
    TrackMetadata track;
    track.trackName = "Mrs. Robinson";
    auto screen = SearchViewController::initWithSearch("Mrs. Robinson", track, delegate->services());
    ASSERT_TRUE(waitUntil([&] { return answered(*screen); }));

    QStringList log = captureLog([&] {
        choose(*screen, 1, "Preview");
        ASSERT_TRUE(screen->preview() && screen->preview()->songPlayer());
        ASSERT_TRUE(waitUntil([&] {
            return screen->preview()->songPlayer()->status() != media::StreamPlayer::Status::Unknown;
        }, 10000));
        // Only waited on, not asserted. The check after the capture requires the progress to reach
        // 1.0.
        waitUntil([&] { return screen->preview()->songProgress()->progress() > 0; }, 2000);
    });
    EXPECT_TRUE(log.contains("AVPlayerStatusReadyToPlay")) << log.join("\n").toStdString();
    EXPECT_DOUBLE_EQ(screen->preview()->songProgress()->progress(), 1.0) << "the whole file arrived";
    const auto alert = ui::DialogHook::instance().last();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Preview");
    EXPECT_EQ(alert->buttonTitles, (QStringList{"Close", "Download"}));

    log = captureLog([&] { ASSERT_TRUE(ui::DialogHook::instance().pressButton(1)); });
    EXPECT_TRUE(log.contains("Tapped button 'Download' at index: 1"));
    EXPECT_EQ(lastDownload().metadataDictionary(), track);
    // Pressing Download releases the preview's player.
    EXPECT_FALSE(screen->preview()->songPlayer()) << "the player is let go";
    EXPECT_FALSE(screen->metaData()) << "the screen forgets the tags after one preview download";
}

// The joga file hangs, so its preview never becomes ready. Closing the preview must release its
// player. A second preview must then end when the screen itself is destroyed, without ever logging
// ready-to-play and without leaving a dialog open.
TEST_F(SearchViewControllerTest, APreviewClosedBeforeItIsReadyStopsEverything)
{
    FakeResponse hanging = FakeResponse::text(QByteArray(100000, 'x'), "audio/mpeg");
    hanging.hang = true;
    catalogue.http().route("/files/joga.mp3", hanging);
    auto screen = SearchViewController::initWithSearch("Jóga", delegate->services());
    ASSERT_TRUE(waitUntil([&] { return answered(*screen); }));
    const QStringList log = captureLog([&] {
        choose(*screen, 2, "Preview");
        // Closing only once the file request has reached the server ensures that the player really
        // had started loading.
        ASSERT_TRUE(waitUntil([&] { return catalogue.http().requestCount("/files/joga.mp3") == 1; }));
        ASSERT_TRUE(ui::DialogHook::instance().pressButton(0));
        EXPECT_FALSE(screen->preview()->songPlayer());
        // A second preview replaces the first; the screen going away takes it along.
        choose(*screen, 1, "Preview");
        screen.reset();
        // A 300 ms pause, so any late player event would be logged inside the capture.
        waitUntil([] { return false; }, 300);
    });
    EXPECT_FALSE(log.contains("AVPlayerStatusReadyToPlay"));
    EXPECT_EQ(ui::DialogHook::instance().openCount(), 0);
}

// The catalogue offers a row whose address uses the file scheme. The preview creates no player for
// it, the download fails, and the music folder stays empty.
TEST_F(SearchViewControllerTest, RowsThatAreNoWebAddressesAreNeitherStreamedNorDownloaded)
{
    catalogue.http().route("/app/mp3Search.php",
                           FakeResponse::text(R"({"response":[{"title":"Local","artist":"File","url":"file:///etc/passwd","duration":"1:00"}]})",
                                              "text/html"));
    auto screen = SearchViewController::initWithSearch("Local", delegate->services());
    ASSERT_TRUE(waitUntil([&] { return answered(*screen); }));
    choose(*screen, 0, "Preview");
    EXPECT_FALSE(screen->preview()->songPlayer());
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(0));
    choose(*screen, 0, "Download");
    ASSERT_TRUE(waitUntil([&] { return lastDownload().isFailed(); }));
    EXPECT_TRUE(QDir(musicFolder()).entryList(QDir::Files).isEmpty());
}

// The app services are made without the launch's settings, so they survive the relaunch as a pad.
// A phone screen built before the relaunch has 44-pixel rows, and a pad screen built after it has
// 65-pixel rows.
TEST_F(SearchViewControllerTest, RowsAre44HighOnThePhoneAnd65OnThePad)
{
    // Outlives the launches: settings of its own, pointed at the fakes.
    testsupport::FakeAppServices appServices;
    catalogue.useAsCatalogue(appServices.settings());
    sites.useInSettings(appServices.settings());
    SearchViewController phone(appServices);
    phone.view();
    EXPECT_EQ(phone.heightForRow(*phone.table(), {0, 0}), 44);
    launch(ui::UserInterfaceIdiom::Pad);
    SearchViewController pad(appServices);
    pad.view();
    EXPECT_EQ(pad.heightForRow(*pad.table(), {0, 0}), 65);
}

} // namespace
