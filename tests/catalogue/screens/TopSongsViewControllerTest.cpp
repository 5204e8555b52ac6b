/*
 * Exercises the charts screen, which loads a song chart and an album chart for a genre from the
 * catalogue's charts path. A switch chooses which chart it shows; a tapped song opens a search and
 * a tapped album opens its album page. load() shows the screen and waits for two chartFinished
 * signals. requestedGenres reads the recorded requests back to check which genre id each chart
 * asked for, and when. Other tests route the charts path to slow, failing or hand-made answers.
 * They check that answers for an abandoned genre never land, failures raise alerts, and a cover
 * that fails or hangs still lets the search open.
 */
#include "ScreenFixture.h"

#include "catalogue/AlbumViewController.h"
#include "catalogue/CatalogueAPI.h"
#include "catalogue/SearchViewController.h"
#include "catalogue/TopSongsViewController.h"

#include "graphics/ImageData.h"
#include "support/LogCapture.h"
#include "services/AdBannerView.h"

#include <QUrlQuery>

using screentest::catalogueAnswer;
using testsupport::FakeCatalogueServer;
using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::waitUntil;
using Chart = TopSongsViewController::Chart;

namespace {

// charts is built when the fixture is constructed, before ScreenFixture::SetUp prepares the
// settings and routes. Only load() or show() displays it.
class TopSongsViewControllerTest : public screentest::ScreenFixture {
protected:
    // Shows the charts screen and waits until both charts have answered.
    void load()
    {
        // The count lives on this frame, so the connection is cut before returning; a late signal
        // would otherwise write to a dead variable.
        int finished = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&charts, &TopSongsViewController::chartFinished, [&] { ++finished; });
        show(charts);
        // Two signals are expected, one per chart.
        const bool bothFinished = waitUntil([&] { return finished >= 2; });
        // Disconnecting before the ASSERT keeps the lambda from outliving this frame even when the
        // assertion fails and returns.
        QObject::disconnect(counting);
        ASSERT_TRUE(bothFinished);
    }

    // The genre ids the chart requests carried, in order, for one kind of chart.
    QStringList requestedGenres(const char *type)
    {
        QStringList genres;
        for (const FakeRequest &request : server.http().requests()) {
            // The query is parsed per request, and only charts requests of the given type
            // contribute. The result keeps the order the server recorded them in.
            const QUrlQuery query(QString::fromUtf8(request.query));
            if (request.path == "/app/charts.php" && query.queryItemValue("type") == QLatin1String(type))
                genres << query.queryItemValue("genre");
        }
        return genres;
    }

    void tapRow(int row) { charts.didSelectRow(*charts.tableView(), ui::IndexPath::forRow(row, 0)); }

    TopSongsViewController charts{services};
};

} // namespace

// The 17 segments map index to title to catalogue id. For example, index 7 is "Fitness" with id
// 50, and genreIndexOfId(50) gives 7 back. Indices outside 0..16 give "Music", and an id with no
// segment gives nullopt.
TEST(TopSongsGenres, EachSegmentHasItsTitleAndCatalogueId)
{
    const QList<std::tuple<int, QString, int>> table{
        {0, "All", 1},      {1, "Alternative", 20}, {2, "Blues", 2},   {3, "Classical", 5},  {4, "Country", 6},
        {5, "Dance", 17},   {6, "Electro", 7},      {7, "Fitness", 50}, {8, "Hip-Hop", 18},  {9, "Jazz", 11},
        {10, "Latino", 12}, {11, "Pop", 14},        {12, "R&B", 15},   {13, "Raggae", 24},   {14, "Religious", 22},
        {15, "Rock", 21},   {16, "Songwriter", 10},
    };
    ASSERT_EQ(table.size(), TopSongsViewController::genreCount);
    for (const auto &[index, title, id] : table) {
        SCOPED_TRACE(title.toStdString());
        EXPECT_EQ(TopSongsViewController::genreTitle(index), title);
        EXPECT_EQ(TopSongsViewController::genres()[std::size_t(index)].id, id);
        EXPECT_EQ(TopSongsViewController::genreIndexOfId(id), index);
    }
    EXPECT_EQ(TopSongsViewController::genreTitle(-1), "Music");
    EXPECT_EQ(TopSongsViewController::genreTitle(17), "Music");
    EXPECT_EQ(TopSongsViewController::genreIndexOfId(0), std::nullopt);
}

// With no stored genre, SetUp having removed it, both charts ask for genre "0", not the "All"
// segment's id 1. Songs are shown first, in 47-high rows.
TEST_F(TopSongsViewControllerTest, FirstStartAsksForBothChartsOfGenreZeroAndShowsTheSongs)
{
    load();
    EXPECT_EQ(requestedGenres("songs"), QStringList{"0"});
    EXPECT_EQ(requestedGenres("albums"), QStringList{"0"});
    EXPECT_EQ(charts.genreSegment()->numberOfSegments(), 17);
    EXPECT_EQ(charts.genreSegment()->titleForSegment(7), "Fitness");
    EXPECT_EQ(charts.genreSegment()->selectedSegmentIndex(), 0);

    EXPECT_EQ(charts.shownChart(), Chart::Songs);
    EXPECT_EQ(charts.albums(), QStringList({"Jóga", "America"}));
    EXPECT_EQ(charts.artists(), QStringList({"Björk", "Simon & Garfunkel"}));
    ui::TableView &table = *charts.tableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 2);
    EXPECT_EQ(table.rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).height(), 47);
    // Cells are made lazily, so the test waits for the first one before reading its labels.
    ASSERT_TRUE(waitUntil([&] { return table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)) != nullptr; }));
    EXPECT_EQ(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))->textLabel()->text(), "Jóga");
    EXPECT_EQ(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))->detailTextLabel()->text(), "Björk");

    ASSERT_TRUE(charts.bannerView());
    ASSERT_EQ(charts.bannerView()->loadedRequests().size(), 1);
    // The banner's single request carries no test devices.
    EXPECT_TRUE(charts.bannerView()->loadedRequests().constFirst().testDevices.isEmpty());
    // A wide window: the switch stays in the middle, the genres and the chart take the width.
    for (const QSize size : {QSize(320, 568), QSize(1100, 760)}) {
        window->resize(size);
        const QSize view = charts.view()->size();
        // The switch is 200 wide, centred, at y 5. For example, a 320 view gives x (320 - 200) / 2
        // = 60. The banner stays 320x50, 110 above the bottom, at any width.
        EXPECT_EQ(charts.segmentControl()->geometry(), QRect((view.width() - 200) / 2, 5, 200, 30));
        EXPECT_EQ(charts.genreSegment()->width(), view.width());
        EXPECT_EQ(table.width(), view.width());
        EXPECT_EQ(charts.bannerView()->geometry(), QRect(0, view.height() - 110, 320, 50));
    }
}

// Both charts were fetched during load, so switching to albums (63-high rows) and back sends
// nothing. The charts request count stays at 2.
TEST_F(TopSongsViewControllerTest, SwitchingBetweenLoadedChartsSendsNoRequest)
{
    load();
    charts.segmentControl()->setSelectedSegmentIndex(1);
    charts.segmentedControlValueDidChange(1);
    EXPECT_EQ(charts.shownChart(), Chart::Albums);
    ASSERT_EQ(charts.tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(charts.tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 63);
    charts.segmentControl()->setSelectedSegmentIndex(0);
    charts.segmentedControlValueDidChange(0);
    EXPECT_EQ(charts.tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(server.requestCount(FakeCatalogueServer::Endpoint::Charts), 2);
}

// The segment sits on "Dance" (6) while the delegate reports 7, as a Right key press would. The
// genre is stored as id 50. Only the shown song chart asks again at once; the album chart asks
// only when it is switched to. A new controller reading the same settings selects segment 7 again.
TEST_F(TopSongsViewControllerTest, AChosenGenreIsStoredAskedForAndSelectedAgainAfterARestart)
{
    load();
    // "Fitness" picked with the keyboard: Right from "Dance".
    charts.genreSegment()->setSelectedSegmentIndex(6);
    charts.didSelectSegment(*charts.genreSegment(), 7);
    EXPECT_EQ(services.settings().integerForKey(CatalogueSettings::genreKey), 50);
    ASSERT_TRUE(waitUntil([&] { return !charts.isLoading(Chart::Songs); }));
    EXPECT_EQ(requestedGenres("songs"), QStringList({"0", "50"}));
    EXPECT_EQ(requestedGenres("albums"), QStringList{"0"}) << "the other chart waits until it is shown";

    charts.segmentControl()->setSelectedSegmentIndex(1);
    charts.segmentedControlValueDidChange(1);
    ASSERT_TRUE(waitUntil([&] { return !charts.isLoading(Chart::Albums); }));
    EXPECT_EQ(requestedGenres("albums"), QStringList({"0", "50"}));

    TopSongsViewController afterRestart(services);
    afterRestart.view();
    EXPECT_EQ(afterRestart.genreSegment()->selectedSegmentIndex(), 7);
}

TEST_F(TopSongsViewControllerTest, AnAnswerForTheGenreBeforeAChangeNeverLands)
{
    // The answer for genre 0 trickles in over about half a second; the one for "Pop" (14) takes
    // twice as long, so an answer that was not given up would land first.
    server.http().route("/app/charts.php", [](const FakeRequest &request) {
        const bool before = QUrlQuery(QString::fromUtf8(request.query)).queryItemValue("genre") == "0";
        FakeResponse answer = catalogueAnswer({QJsonObject{{"title", before ? "Before" : "After"}, {"artist", "A"}}});
        answer.chunkSize = 8;
        answer.chunkPauseMs = before ? 50 : 100;
        return answer;
    });
    QList<QStringList> landed;
    // Records the song chart's albums each time it finishes. Only the "After" list may ever
    // appear.
    QObject::connect(&charts, &TopSongsViewController::chartFinished, [&](Chart chart) {
        if (chart == Chart::Songs)
            landed << charts.albums();
    });
    show(charts);
    // Waits until both genre-0 requests are in flight, so the genre change below races them.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(FakeCatalogueServer::Endpoint::Charts) == 2; }));

    // Segment 11 is "Pop", id 14.
    charts.didSelectSegment(*charts.genreSegment(), 11);
    ASSERT_TRUE(waitUntil([&] { return !landed.isEmpty(); }, 15000));
    EXPECT_EQ(landed, QList<QStringList>{QStringList{"After"}});
    // The album chart's genre-0 request is abandoned too: it is not loading and holds no albums.
    EXPECT_FALSE(charts.isLoading(Chart::Albums)) << "the album chart of genre 0 was given up";
    EXPECT_TRUE(charts.albumAlbums().isEmpty());
}

// A chart song has no track number. Its large cover is fetched exactly once and its art must
// decode.
TEST_F(TopSongsViewControllerTest, ASongOpensItsSearchWithSixTagsAndTheLargeCover)
{
    load();
    tapRow(0);
    auto *search = waitForTop<SearchViewController>();
    ASSERT_TRUE(search);
    ASSERT_TRUE(search->metaData().has_value());
    EXPECT_EQ(search->text(), CatalogueAPI::escapeTerm("Jóga - Björk"));
    const TrackMetadata &metadata = *search->metaData();
    EXPECT_EQ(metadata.trackName, "Jóga");
    EXPECT_EQ(metadata.artist, "Björk");
    EXPECT_EQ(metadata.album, "Homogenic");
    EXPECT_EQ(metadata.genre, "Electronic");
    EXPECT_EQ(metadata.year, "1997");
    EXPECT_TRUE(metadata.track.isEmpty()) << "a chart song has no track number";
    EXPECT_FALSE(graphics::ImageData::decode(metadata.albumArt).isNull());
    EXPECT_EQ(server.http().requestCount("/covers/homogenic.png"), 1);
}

// With searchAssume off, the search opens without tags and the row's cover is never requested.
TEST_F(TopSongsViewControllerTest, WithoutSearchAssumeASongOpensAPlainSearchAndFetchesNoCover)
{
    services.settings().setValue(settingsKeys::searchAssume, false);
    load();
    tapRow(1);
    auto *search = waitForTop<SearchViewController>();
    ASSERT_TRUE(search);
    EXPECT_FALSE(search->metaData().has_value());
    EXPECT_EQ(search->text(), CatalogueAPI::escapeTerm("America - Simon & Garfunkel"));
    EXPECT_EQ(server.http().requestCount("/covers/bookends.png"), 0);
}

// A date shorter than four characters is kept whole. The wait covers the screen's cover timeout
// plus a margin.
TEST_F(TopSongsViewControllerTest, ACoverThatFailsOrNeverComesStillOpensTheSearch)
{
    for (const char *coverName : {"missing.png", "silent.png"}) {
        SCOPED_TRACE(coverName);
        const QJsonArray songs{QJsonObject{{"title", "Short Date"},
                                           {"artist", "Nobody"},
                                           {"img55x55", cover(coverName)},
                                           {"img400x400", cover(coverName)},
                                           {"releaseDate", "99"},
                                           {"albumName", "Odd"},
                                           {"genre", "Pop"}}};
        server.http().route("/app/charts.php", catalogueAnswer(songs));
        // The screen is local to this iteration, and the navigation controller built by show()
        // points to it.
        TopSongsViewController screen(services);
        show(screen);
        ASSERT_TRUE(waitUntil([&] { return screen.albums().size() == 1; }));
        screen.didSelectRow(*screen.tableView(), ui::IndexPath::forRow(0, 0));
        auto *search = waitForTop<SearchViewController>(TopSongsViewController::coverWaitMs + 4000);
        ASSERT_TRUE(search);
        ASSERT_TRUE(search->metaData().has_value());
        EXPECT_TRUE(search->metaData()->albumArt.isEmpty());
        EXPECT_EQ(search->metaData()->trackName, "Short Date");
        EXPECT_EQ(search->metaData()->year, "99") << "a date shorter than four characters is kept whole";
        // Window and navigation are destroyed before the screen goes out of scope, so neither is
        // left pointing at it.
        window.reset();
        navigation.reset();
    }
}

// Each failed chart raises its own "Could not find" alert with one "Ok" button. The titles are
// sorted because the order the two charts fail in is not fixed.
TEST_F(TopSongsViewControllerTest, FailedChartsSayWhichChartFailedAndLeaveItEmpty)
{
    server.setVariant(FakeCatalogueServer::Endpoint::Charts, FakeCatalogueServer::Variant::ServerError);
    load();
    QStringList titles;
    for (const ui::DialogHook::Record &record : ui::DialogHook::instance().records()) {
        titles << record.title;
        EXPECT_FALSE(record.message.isEmpty());
        EXPECT_EQ(record.buttonTitles, QStringList{"Ok"});
    }
    titles.sort();
    EXPECT_EQ(titles, QStringList({"Could not find 'Top Albums'", "Could not find 'Top Songs'"}));
    EXPECT_EQ(charts.tableView()->numberOfRowsInSection(0), 0);
}

// The album chart's first row opens an album page carrying the chart's id unchanged, and the id is
// also written to the log.
TEST_F(TopSongsViewControllerTest, AnAlbumOpensItsPageWithTheIdAsTheChartGaveIt)
{
    testsupport::LogCapture log;
    load();
    charts.segmentControl()->setSelectedSegmentIndex(1);
    charts.segmentedControlValueDidChange(1);
    tapRow(0);
    auto *page = qobject_cast<AlbumViewController *>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->sentAlbumID(), "1440859123");
    EXPECT_TRUE(log.lines().contains("Sending the link you asked of me -------> 1440859123 "));
}

// What the charts open reaches the downloads through the charts' own services: a song's search,
// and the search of a track on an album page that the charts opened.
TEST_F(TopSongsViewControllerTest, SearchesOpenedFromTheChartsDownloadToTheChartsQueue)
{
    load();
    tapRow(1);
    auto *search = waitForTop<SearchViewController>(TopSongsViewController::coverWaitMs + 4000);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->downloadQueue(), &downloads);
    navigation->popViewController(false);

    charts.segmentControl()->setSelectedSegmentIndex(1);
    charts.segmentedControlValueDidChange(1);
    tapRow(0);
    auto *page = qobject_cast<AlbumViewController *>(top());
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return !page->trackName().isEmpty(); }));
    page->didSelectRow(*page->tableView(), ui::IndexPath::forRow(0, 0));
    auto *pageSearch = waitForTop<SearchViewController>(AlbumViewController::coverWaitMs + 4000);
    ASSERT_TRUE(pageSearch);
    EXPECT_EQ(pageSearch->downloadQueue(), &downloads);
}

// The tap starts the wait for a cover that never answers, and another screen is pushed at once.
// Even past the cover timeout nothing may be pushed over it, so waitUntil is expected to time out.
TEST_F(TopSongsViewControllerTest, ASongStillWaitingForItsCoverOpensNothingOnceTheUserHasGoneElsewhere)
{
    server.http().route("/app/charts.php", catalogueAnswer({QJsonObject{{"title", "Slow"},
                                                                        {"artist", "Cover"},
                                                                        {"img400x400", cover("silent.png")}}}));
    load();
    tapRow(0);
    ui::ViewController elsewhere;
    navigation->pushViewController(&elsewhere, false);
    EXPECT_FALSE(waitUntil([&] { return top() != &elsewhere; }, TopSongsViewController::coverWaitMs + 1500));
}
