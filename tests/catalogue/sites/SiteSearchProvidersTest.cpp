/*
 * Tests the three site search providers against local fake servers. Each test serves a page or
 * route on FakeSiteServers, runs a provider through searchSite or fetchFrom, and waits until the
 * recording delegate notes a call. SetUp points the settings at the fake servers and sends log
 * output into logLines. TearDown restores the log sink and removes the base address keys.
 * Providers are built on the stack and destroyed right after sending, so every answer checked here
 * reaches its delegate after the provider object is gone.
 */
#include "RecordingSiteDelegate.h"
#include "SitePrinters.h"

#include "catalogue/MP3SkullSearchAPI.h"
#include "catalogue/MusicAddictSearchAPI.h"
#include "catalogue/Nmp3SearchAPI.h"
#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "support/FakeSiteServers.h"
#include "support/OwnSettings.h"
#include "support/Wait.h"

#include "net/HtmlDocument.h"
#include "net/HttpClient.h"

#include <gtest/gtest.h>

#include <QStringList>

using testsupport::FakeResponse;
using testsupport::FakeSiteServers;
using Site = FakeSiteServers::Site;

namespace {

// Labels the site in assertion messages, so that a failure inside a loop over all sites shows
// which one failed; the trailing return only runs for a value outside the three cases.
const char *nameOf(Site site)
{
    switch (site) {
    case Site::MP3Skull: return "first site";
    case Site::MusicAddict: return "second site";
    case Site::Nmp3: return "third site";
    }
    return "";
}

// Maps each site to its search page fixture; the cut-short test asks FakeSiteServers for a
// truncated copy of it.
QString fixtureOf(Site site)
{
    switch (site) {
    case Site::MP3Skull: return QStringLiteral("mp3skull-search.html");
    case Site::MusicAddict: return QStringLiteral("musicaddict-search.html");
    case Site::Nmp3: return QStringLiteral("nmp3-search.html");
    }
    return QString();
}

// Sends the site's search from a provider that is gone again right after sending.
void searchSite(net::HttpClient &client, foundation::Settings &settings, Site site, RecordingSiteDelegate &delegate,
                const QString &query)
{
    // Nmp3 has its own method name, performnmp3SearchWithQuery, and answers through the nmp3
    // callback, which the log counts in nmp3HitsCalls rather than hitsCalls.
    switch (site) {
    case Site::MP3Skull: {
        // The provider lives only until the break, so the delegate's answer can only come from
        // work that outlives this object.
        MP3SkullSearchAPI provider(client, settings);
        provider.setDelegate(&delegate);
        provider.performSearchWithQuery(query);
        break;
    }
    case Site::MusicAddict: {
        MusicAddictSearchAPI provider(client, settings);
        provider.setDelegate(&delegate);
        provider.performSearchWithQuery(query);
        break;
    }
    case Site::Nmp3: {
        Nmp3SearchAPI provider(client, settings);
        provider.setDelegate(&delegate);
        provider.performnmp3SearchWithQuery(query);
        break;
    }
    }
}

class SiteSearchProvidersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before any test body, so every provider built from these settings goes to the fake
        // servers unless a test overrides a base address key.
        sites.useInSettings(settings);
        // setSink hands back the sink it replaces, kept for TearDown. The lambda captures this, so
        // it must be removed before the fixture is destroyed.
        previousSink = foundation::Log::setSink([this](const QString &line) { logLines.append(line); });
    }
    void TearDown() override
    {
        foundation::Log::setSink(previousSink);
        // Clears the keys a test may have overridden, such as the refused or unsupported
        // addresses, so that nothing a test set is left in the settings.
        for (const QLatin1String key : {MP3SkullSearchAPI::baseAddressKey, MusicAddictSearchAPI::baseAddressKey,
                                        Nmp3SearchAPI::baseAddressKey})
            settings.remove(key);
    }

    // Serves the page for the query, searches it and waits for the delegate's answer.
    const SiteDelegateLog &searchPage(Site site, const QString &query, FakeResponse page)
    {
        // Registers the page at the path built from the query, so the provider's request for that
        // query finds it.
        sites.serveSearchPage(site, query, std::move(page));
        return search(site, query);
    }

    const SiteDelegateLog &search(Site site, const QString &query)
    {
        searchSite(client, settings, site, delegate, query);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
        // returns a value. On timeout the log is still returned, and the caller's count checks
        // then fail.
        EXPECT_TRUE(testsupport::waitUntil([&] { return delegate.log().calls() > 0; })) << nameOf(site);
        return delegate.log();
    }

    // The path is appended as it stands, so the paths passed here carry no leading slash.
    QString pageAddress(Site site, const QString &path) const { return sites.baseAddress(site) + path; }

    // Declared before settings and client: members are built in declaration order, so settings
    // binds to an existing object and client is made from it afterwards.
    testsupport::OwnSettings own;
    // Where the tests put the site addresses and the size cap.
    foundation::Settings &settings = own.settings;
    net::HttpClient client{settings};
    FakeSiteServers sites;
    // Shared by every search() call in one test, so its log adds up across them; tests that need a
    // clean count make their own listener.
    RecordingSiteDelegate delegate;
    QStringList logLines;
    foundation::Log::Sink previousSink;
};

// Every served page is labelled as UTF-8 HTML, whatever bytes the body holds.
FakeResponse htmlPage(const QByteArray &body)
{
    return FakeResponse::text(body, "text/html; charset=utf-8");
}

} // namespace

TEST_F(SiteSearchProvidersTest, FirstSiteGivesArtistTitleAndLinkOfEachCompleteSong)
{
    const SiteDelegateLog &log =
        searchPage(Site::MP3Skull, "get lucky", htmlPage(FakeSiteServers::fixture("mp3skull-search.html")));
    // Stops here on failure, before the hit comparison, which would only repeat the same problem.
    ASSERT_EQ(log.failureCalls, 0);
    EXPECT_EQ(log.hitsCalls, 1);
    // The trailing spaces in artist and title are part of what this site's parser yields. Relative
    // links are expected as the fake server's base address followed by the path.
    const QList<SiteSearchResult> expected{
        SiteSearchResult::searchHit("Get Lucky ", "Daft Punk ", "http://files.example.com/daft-punk/get-lucky.mp3"),
        SiteSearchResult::searchHit("Live ", QString::fromUtf8("Sigur Rós "),
                                    pageAddress(Site::MP3Skull, "files/hopp%C3%ADpolla.mp3")),
        SiteSearchResult::searchHit("Uprising ", "Muse ", pageAddress(Site::MP3Skull, "mp3/get.php?id=5&format=mp3")),
    };
    EXPECT_EQ(log.hits, expected);
    for (const SiteSearchResult &hit : log.hits) {
        EXPECT_EQ(hit.type(), SiteSearchResult::SearchHit);
        // Search hits carry no location key; only the three fields above are set.
        EXPECT_FALSE(hit.contains("location"));
    }
    // One log line for each hit, holding its artist, in page order.
    EXPECT_EQ(logLines, (QStringList{"Daft Punk ", QString::fromUtf8("Sigur Rós "), "Muse "}));
}

TEST_F(SiteSearchProvidersTest, SecondSiteGivesTitleAndLinkOfEachTitleLink)
{
    const SiteDelegateLog &log =
        searchPage(Site::MusicAddict, "hello", htmlPage(FakeSiteServers::fixture("musicaddict-search.html")));
    ASSERT_EQ(log.failureCalls, 0);
    EXPECT_EQ(log.hitsCalls, 1);
    // This site gives no artist: the title holds the whole link text. Absolute links stay as they
    // are and the relative one is resolved against the base address.
    const QList<SiteSearchResult> expected{
        SiteSearchResult::searchHit(QString::fromUtf8("Adele – Hello"), "http://dl.example.com/adele/hello.mp3"),
        SiteSearchResult::searchHit("Rock & Roll", pageAddress(Site::MusicAddict, "download/rock%20%26%20roll.mp3")),
        SiteSearchResult::searchHit(QString::fromUtf8("Köln"), "http://cdn.example.com/k%C3%B6ln.mp3"),
    };
    EXPECT_EQ(log.hits, expected);
    for (const SiteSearchResult &hit : log.hits)
        EXPECT_FALSE(hit.contains("artist"));
}

TEST_F(SiteSearchProvidersTest, ThirdSiteGivesTitleAndLinkOfEachMainBlockAndLogsTheBlocks)
{
    const SiteDelegateLog &log =
        searchPage(Site::Nmp3, "hello", htmlPage(FakeSiteServers::fixture("nmp3-search.html")));
    ASSERT_EQ(log.failureCalls, 0);
    // This site answers only through the nmp3 callback, never through the plain hits callback.
    EXPECT_EQ(log.nmp3HitsCalls, 1);
    EXPECT_EQ(log.hitsCalls, 0);
    const QList<SiteSearchResult> expected{
        SiteSearchResult::searchHit("Adele - Hello", "http://dl.example.com/nmp3/hello.mp3"),
        SiteSearchResult::searchHit("Daft Punk - Around the World",
                                    pageAddress(Site::Nmp3, "en/files/around%20the%20world.mp3")),
    };
    EXPECT_EQ(log.hits, expected);
    // The page's blocks are logged once as a single line. It holds four maincontent divs while
    // only two hits come back, so not every logged block yields a hit.
    ASSERT_EQ(logLines.size(), 1);
    EXPECT_TRUE(logLines.first().startsWith("===(")) << logLines.first().toStdString();
    EXPECT_EQ(logLines.first().count("<div class=\"maincontent\">"), 4);
}

TEST_F(SiteSearchProvidersTest, TopListGivesTitlesAndSongPageAddresses)
{
    // Top list entries point to song pages on the site, not to download files, and the one
    // absolute address stays as it is.
    sites.serveTopList(htmlPage(FakeSiteServers::fixture("mp3skull-top.html")));
    MP3SkullSearchAPI provider(client, settings);
    provider.setDelegate(&delegate);
    provider.getTop100();
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.log().calls() > 0; }));
    ASSERT_EQ(delegate.log().hitsCalls, 1);
    const QList<SiteSearchResult> expected{
        SiteSearchResult::topListEntry("Hello - Adele", pageAddress(Site::MP3Skull, "song/adele-hello.html")),
        SiteSearchResult::topListEntry(QString::fromUtf8("Halo — Beyoncé"),
                                       pageAddress(Site::MP3Skull, "song/beyonce-halo.html")),
        SiteSearchResult::topListEntry("Elsewhere", "http://other.example.com/songs/3.html"),
    };
    EXPECT_EQ(delegate.log().hits, expected);
    for (const SiteSearchResult &entry : delegate.log().hits) {
        EXPECT_EQ(entry.type(), SiteSearchResult::TopListEntry);
        EXPECT_FALSE(entry.contains("download-location"));
    }
    // The top list is a single fixed GET of /top.html, with no query in the path.
    EXPECT_EQ(sites.server(Site::MP3Skull).requestLines(), QList<QByteArray>{"GET /top.html HTTP/1.1"});
}

TEST_F(SiteSearchProvidersTest, PagesWithoutHitsDeliverAnEmptyList)
{
    // No-results fixture, empty body, raw bytes and JSON text. The length 11 is given so that the
    // whole literal is kept and not cut at its first zero byte.
    const QByteArray pages[] = {FakeSiteServers::fixture("no-results.html"), QByteArray(),
                                QByteArray("\x00\x01\xff binary", 11), QByteArray("{\"json\": true}")};
    for (Site site : FakeSiteServers::allSites) {
        for (const QByteArray &page : pages) {
            // A fresh listener for each run, so calls() counts only this search.
            RecordingSiteDelegate listener;
            sites.serveSearchPage(site, "nothing", htmlPage(page));
            searchSite(client, settings, site, listener, "nothing");
            ASSERT_TRUE(testsupport::waitUntil([&] { return listener.log().calls() > 0; })) << nameOf(site);
            EXPECT_EQ(listener.log().failureCalls, 0) << nameOf(site);
            // Whichever callback the site uses, exactly one answer comes, with an empty list and
            // no failure.
            EXPECT_EQ(listener.log().hitsCalls + listener.log().nmp3HitsCalls, 1) << nameOf(site);
            EXPECT_TRUE(listener.log().hits.isEmpty()) << nameOf(site);
        }
    }
}

TEST_F(SiteSearchProvidersTest, PageCutShortDeliversTheSongsThatAreComplete)
{
    // The expected titles per site are the songs that end before the cut. The first site yields
    // one, the others two.
    const struct {
        Site site;
        QStringList titles;
    } cases[] = {
        {Site::MP3Skull, {"Get Lucky "}},
        {Site::MusicAddict, {QString::fromUtf8("Adele – Hello"), "Rock & Roll"}},
        {Site::Nmp3, {"Adele - Hello", "Daft Punk - Around the World"}},
    };
    for (const auto &c : cases) {
        RecordingSiteDelegate listener;
        sites.serveSearchPage(c.site, "cut", htmlPage(FakeSiteServers::truncatedFixture(fixtureOf(c.site))));
        searchSite(client, settings, c.site, listener, "cut");
        ASSERT_TRUE(testsupport::waitUntil([&] { return listener.log().calls() > 0; })) << nameOf(c.site);
        QStringList titles;
        for (const SiteSearchResult &hit : listener.log().hits)
            titles.append(hit.title());
        EXPECT_EQ(titles, c.titles) << nameOf(c.site);
    }
}

// Nothing is served for this query, so the fake server answers 404. This must reach the delegate
// as a single failure of kind HttpStatus with no hits.
TEST_F(SiteSearchProvidersTest, MissingPageIsAFailureWithoutHits)
{
    for (Site site : FakeSiteServers::allSites) {
        RecordingSiteDelegate listener;
        searchSite(client, settings, site, listener, "not routed");
        ASSERT_TRUE(testsupport::waitUntil([&] { return listener.log().calls() > 0; })) << nameOf(site);
        EXPECT_EQ(listener.log().hitsCalls + listener.log().nmp3HitsCalls, 0) << nameOf(site);
        ASSERT_EQ(listener.log().failureCalls, 1) << nameOf(site);
        EXPECT_EQ(listener.log().error->kind(), net::Error::Kind::HttpStatus);
        EXPECT_EQ(listener.log().error->httpStatus(), 404);
    }
}

TEST_F(SiteSearchProvidersTest, UnreachableOrUnusableSiteIsAFailure)
{
    // A refused port fails in transport. The ftp scheme and a non-numeric port are rejected as
    // unsupported addresses before any connection is made.
    const struct {
        QString baseAddress;
        net::Error::Kind kind;
    } cases[] = {
        {testsupport::FakeHttpServer::refusedUrl().toString(), net::Error::Kind::Transport},
        {"ftp://127.0.0.1/", net::Error::Kind::UnsupportedAddress},
        {"http://127.0.0.1:notaport/", net::Error::Kind::UnsupportedAddress},
    };
    for (const auto &c : cases) {
        // Overrides only the second site's base address; TearDown removes it again.
        settings.setString(MusicAddictSearchAPI::baseAddressKey, c.baseAddress);
        RecordingSiteDelegate listener;
        searchSite(client, settings, Site::MusicAddict, listener, "anything");
        ASSERT_TRUE(testsupport::waitUntil([&] { return listener.log().calls() > 0; })) << c.baseAddress.toStdString();
        EXPECT_EQ(listener.log().hitsCalls, 0);
        ASSERT_EQ(listener.log().failureCalls, 1);
        EXPECT_EQ(listener.log().error->kind(), c.kind) << c.baseAddress.toStdString();
        // Each failure carries a readable description as well as its kind.
        EXPECT_FALSE(listener.log().error->description().isEmpty());
    }
}

TEST_F(SiteSearchProvidersTest, QueryBecomesOneEscapedPathSegment)
{
    // Shows how a query becomes one path segment. The first site joins words with '_', the others
    // with '-'. '/', '?', '#', '=', '&', '+', quote, '%' and tab are percent-escaped, and
    // non-ASCII becomes UTF-8 escapes such as ö to %C3%B6. Letters, digits, '.', '_', '-' and '~'
    // stay as they are. So ".." plus ".html" gives "...html", and an empty query gives
    // "/mp3/.html".
    const struct {
        Site site;
        QString query;
        QByteArray requestLine;
    } cases[] = {
        {Site::MP3Skull, "Daft Punk Get Lucky", "GET /mp3/Daft_Punk_Get_Lucky.html HTTP/1.1"},
        {Site::MusicAddict, "Daft Punk Get Lucky", "GET /mp3/Daft-Punk-Get-Lucky.html HTTP/1.1"},
        {Site::Nmp3, "Daft Punk Get Lucky", "GET /en/download-music/Daft-Punk-Get-Lucky.html HTTP/1.1"},
        {Site::MP3Skull, "AC/DC?#1", "GET /mp3/AC%2FDC%3F%231.html HTTP/1.1"},
        {Site::MusicAddict, "a b/../../c", "GET /mp3/a-b%2F..%2F..%2Fc.html HTTP/1.1"},
        {Site::Nmp3, "x?y=1&z", "GET /en/download-music/x%3Fy%3D1%26z.html HTTP/1.1"},
        {Site::MP3Skull, QString::fromUtf8("100% Björk"), "GET /mp3/100%25_Bj%C3%B6rk.html HTTP/1.1"},
        {Site::MusicAddict, "Rock + Roll's", "GET /mp3/Rock-%2B-Roll%27s.html HTTP/1.1"},
        {Site::Nmp3, "..", "GET /en/download-music/...html HTTP/1.1"},
        {Site::MP3Skull, "under_score-dash.dot~", "GET /mp3/under_score-dash.dot~.html HTTP/1.1"},
        {Site::MusicAddict, "", "GET /mp3/.html HTTP/1.1"},
        {Site::MP3Skull, "tab\there", "GET /mp3/tab%09here.html HTTP/1.1"},
    };
    for (const auto &c : cases) {
        RecordingSiteDelegate listener;
        // Forgets earlier requests, so requestLines holds only this case's single line.
        sites.server(c.site).clearRequests();
        sites.serveSearchPage(c.site, c.query, htmlPage(FakeSiteServers::fixture("no-results.html")));
        searchSite(client, settings, c.site, listener, c.query);
        ASSERT_TRUE(testsupport::waitUntil([&] { return listener.log().calls() > 0; })) << c.requestLine.toStdString();
        EXPECT_EQ(sites.server(c.site).requestLines(), QList<QByteArray>{c.requestLine});
        EXPECT_EQ(listener.log().failureCalls, 0) << c.requestLine.toStdString();
    }
}

TEST_F(SiteSearchProvidersTest, DelegateThatIsGoneHearsNothing)
{
    // The log lives apart from the delegate in a shared pointer, so it can still be read after the
    // delegate is deleted.
    auto goneLog = std::make_shared<SiteDelegateLog>();
    // A hanging response never answers, so the request stays open while the delegate is deleted.
    sites.serveSearchPage(Site::MP3Skull, "slow", [] {
        FakeResponse response = FakeResponse::text("<html></html>");
        response.hang = true;
        return response;
    }());
    auto *gone = new RecordingSiteDelegate(goneLog);
    searchSite(client, settings, Site::MP3Skull, *gone, "slow");
    // Waits until the server has seen the request, so the deletion happens while the search is
    // really in flight.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sites.server(Site::MP3Skull).requestCount(
                                                         FakeSiteServers::searchPagePath(Site::MP3Skull, "slow")) == 1; }));
    delete gone;

    // A request sent afterwards gets its answer; the gone delegate's never comes.
    const SiteDelegateLog &log = searchPage(Site::MP3Skull, "later", htmlPage(FakeSiteServers::fixture("no-results.html")));
    EXPECT_EQ(log.hitsCalls, 1);
    EXPECT_EQ(goneLog->calls(), 0);
}

TEST_F(SiteSearchProvidersTest, PagesBuiltFromSongsReadBackAsTheSameSongs)
{
    // The second song has a relative link with a query, and a title with '&' and angle brackets
    // that the built page has to escape and the parser has to read back unescaped.
    const QList<FakeSiteServers::Song> songs{
        {"Adele", "Hello", "http://127.0.0.1:1/files/hello.mp3"},
        {QString::fromUtf8("Sigur Rós"), "Glósóli & <Friends>", "/files/glosoli.mp3?x=1&y=2"},
    };
    for (Site site : FakeSiteServers::allSites) {
        RecordingSiteDelegate listener;
        sites.serveSearchPage(site, "built", songs);
        searchSite(client, settings, site, listener, "built");
        ASSERT_TRUE(testsupport::waitUntil([&] { return listener.log().calls() > 0; })) << nameOf(site);
        ASSERT_EQ(listener.log().hits.size(), 2) << nameOf(site);
        const SiteSearchResult &second = listener.log().hits.at(1);
        EXPECT_EQ(second.downloadLocation(), sites.baseAddress(site) + "files/glosoli.mp3?x=1&y=2") << nameOf(site);
        // The first site splits artist and title, each with a trailing space. The others return
        // one title joined as "artist - title".
        if (site == Site::MP3Skull) {
            EXPECT_EQ(second.artist(), QString::fromUtf8("Sigur Rós "));
            EXPECT_EQ(second.title(), QString::fromUtf8("Glósóli & <Friends> "));
        } else {
            EXPECT_EQ(second.title(), QString::fromUtf8("Sigur Rós - Glósóli & <Friends>"));
        }
    }
}

TEST_F(SiteSearchProvidersTest, AnyQueryCanBeAnsweredFromAFinder)
{
    const QString query = QString::fromUtf8("Café Noir/2?");
    for (Site site : FakeSiteServers::allSites) {
        QStringList asked;
        // The finder receives the query decoded from the request path. asked must then hold the
        // original text exactly once, slash and question mark included.
        sites.serveAnySearch(site, [&asked](const QString &q) {
            asked.append(q);
            return QList<FakeSiteServers::Song>{{"Artist", q, "/files/found.mp3"}};
        });
        RecordingSiteDelegate listener;
        searchSite(client, settings, site, listener, query);
        ASSERT_TRUE(testsupport::waitUntil([&] { return listener.log().calls() > 0; })) << nameOf(site);
        EXPECT_EQ(asked, QStringList{query}) << nameOf(site);
        ASSERT_EQ(listener.log().hits.size(), 1) << nameOf(site);
        // The title holds the query, either on its own or joined with the artist, depending on the
        // site.
        EXPECT_TRUE(listener.log().hits.first().title().contains(query)) << nameOf(site);
        EXPECT_EQ(listener.log().hits.first().downloadLocation(), sites.baseAddress(site) + "files/found.mp3");
    }
}

TEST_F(SiteSearchProvidersTest, SearchPagePathsReadBackAsTheirQuery)
{
    for (Site site : FakeSiteServers::allSites) {
        for (const QString &query : {QString("plain"), QString("two words"), QString::fromUtf8("ä/?#%")}) {
            // searchPagePath and queryOfPath must round-trip for spaces, non-ASCII and reserved
            // characters alike.
            EXPECT_EQ(FakeSiteServers::queryOfPath(site, FakeSiteServers::searchPagePath(site, query)), query);
        }
        // Paths that are not a single search segment, such as the top list or an extra segment,
        // give no query.
        EXPECT_FALSE(FakeSiteServers::queryOfPath(site, "/top.html").has_value());
        EXPECT_FALSE(FakeSiteServers::queryOfPath(site, FakeSiteServers::searchPagePath(site, "x") + "/y.html"));
    }
}

namespace {

// A delegate of all three sites that is not a QObject: only its own lifetime tells that it is gone.
struct PlainSiteDelegate : MP3SkullSearchAPIDelegate, MusicAddictSearchAPIDelegate, Nmp3SearchAPIDelegate {
    // All three callbacks add to one counter, shared through a pointer so that it outlives a
    // deleted delegate.
    explicit PlainSiteDelegate(std::shared_ptr<int> calls) : calls_(std::move(calls)) {}
    void recievedDataFromAPI(const QList<SiteSearchResult> &) override { ++*calls_; }
    void recievednmp3DataFromAPI(const QList<SiteSearchResult> &) override { ++*calls_; }
    void failedToRecieveDataWithError(const net::Error &) override { ++*calls_; }
    std::shared_ptr<int> calls_;
};

// Sends a request to a full address with getResultsFromUrl, with no query building, so the test
// can pick an address that fails at once.
void fetchFrom(net::HttpClient &client, foundation::Settings &settings, Site site, PlainSiteDelegate *delegate,
               const QString &address)
{
    switch (site) {
    case Site::MP3Skull: {
        MP3SkullSearchAPI provider(client, settings);
        provider.setDelegate(delegate);
        provider.getResultsFromUrl(address);
        break;
    }
    case Site::MusicAddict: {
        MusicAddictSearchAPI provider(client, settings);
        provider.setDelegate(delegate);
        provider.getResultsFromUrl(address);
        break;
    }
    case Site::Nmp3: {
        Nmp3SearchAPI provider(client, settings);
        provider.setDelegate(delegate);
        provider.getResultsFromUrl(address);
        break;
    }
    }
}

// Runs what the main queue holds now: work queued before this call has run when it returns.
void drainMainQueue()
{
    // reached lives on the stack; waitUntil keeps the loop turning until the posted lambda has set
    // it.
    bool reached = false;
    foundation::Dispatch::toMain([&] { reached = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return reached; }));
}

} // namespace

TEST_F(SiteSearchProvidersTest, ADelegateThatIsNoQObjectAndIsGoneHearsNothing)
{
    // SCOPED_TRACE adds the site's name to every failure in this pass of the loop.
    for (Site site : {Site::MP3Skull, Site::MusicAddict, Site::Nmp3}) {
        SCOPED_TRACE(nameOf(site));
        // Both delegates count into the same number, so 1 at the end means only one of them was
        // told.
        auto calls = std::make_shared<int>(0);
        auto kept = std::make_unique<PlainSiteDelegate>(calls);
        auto gone = std::make_unique<PlainSiteDelegate>(calls);
        // An address that is refused at once: the failure is queued for the next turn of the loop.
        fetchFrom(client, settings, site, kept.get(), "ftp://127.0.0.1/page.html");
        fetchFrom(client, settings, site, gone.get(), "ftp://127.0.0.1/page.html");
        // Deleted after both requests are sent but before the loop turns, while its queued failure
        // is still pending.
        gone.reset();
        // Lets the queued failures run; only kept's may reach a callback.
        drainMainQueue();
        EXPECT_EQ(*calls, 1) << "only the delegate still there is told";
    }
}

// Pages are read off the main thread; one over the size cap is stopped and fails with the reason.
TEST_F(SiteSearchProvidersTest, PagesAreReadOffTheMainThreadAndCappedInSize)
{
    const QByteArray page = FakeSiteServers::fixture("mp3skull-search.html");
    // Starts true, so it turns false only if the parser ran and found itself off the main thread.
    bool parsedOnMain = true;
    int parses = 0;
    std::optional<QList<SiteSearchResult>> hits;
    std::optional<net::Error> failure;
    // Clears both results before each request, so an answer from an earlier fetch cannot end the
    // wait.
    const auto fetch = [&](const QString &path) {
        hits.reset();
        failure.reset();
        SiteSearchPage::request(
            client, pageAddress(Site::MP3Skull, path), nullptr,
            [&](const net::HtmlDocument &document, const QUrl &) {
                // The parse callback runs on the reading thread. Its entry's title is the count of
                // song_html divs, which keeps the document in use.
                parsedOnMain = foundation::Dispatch::isMainThread();
                ++parses;
                return QList<SiteSearchResult>{SiteSearchResult::topListEntry(
                    QString::number(document.search("//div[@id='song_html']").size()), "http://x/")};
            },
            [&](const QList<SiteSearchResult> &found) { hits = found; },
            [&](const net::Error &error) { failure = error; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return hits || failure; }));
    };

    sites.server(Site::MP3Skull).route("/small.html", htmlPage(page));
    fetch("small.html");
    ASSERT_TRUE(hits.has_value());
    EXPECT_FALSE(parsedOnMain);

    // If the fixture is N bytes, the cap is N-1 and the body sent is N plus 65536 spaces in
    // 1024-byte chunks, so the limit is passed while the body is still arriving.
    settings.setInteger(net::HttpClient::maximumAnswerBytesSettingsKey, page.size() - 1);
    FakeResponse trickled = htmlPage(page + QByteArray(64 * 1024, ' '));
    trickled.chunkSize = 1024;
    sites.server(Site::MP3Skull).route("/large.html", trickled);
    fetch("large.html");
    // Removed before the assertions, since a failing ASSERT would return early and TearDown does
    // not remove this key.
    settings.remove(net::HttpClient::maximumAnswerBytesSettingsKey);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind(), net::Error::Kind::TooLarge);
    // The description names the cap in bytes.
    EXPECT_TRUE(failure->description().contains(QString::number(page.size() - 1))) << failure->description().toStdString();
    // The count stays at the one parse of the small page.
    EXPECT_EQ(parses, 1) << "the large page was never parsed";
}
