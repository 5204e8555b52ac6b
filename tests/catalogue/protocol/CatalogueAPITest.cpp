/*
 * Drives CatalogueAPI against a fake catalogue server and checks both the request lines it sends
 * and how it reads each answer. Each test owns a settings copy: SetUp clears the genre from it,
 * and the server writes its address into it. The HTTP client reads the same copy. Requests are
 * asynchronous, so run() hands over an Outcome's success and failure callbacks, spins until one
 * fires, and checks that exactly one did. The last tests call readAnswer and textOf directly, with
 * no network, to pin down how single answers and JSON values are parsed.
 */
#include "catalogue/CatalogueAPI.h"
#include "catalogue/CatalogueSettings.h"

#include "foundation/Settings.h"
#include "net/HttpClient.h"
#include "support/FakeCatalogueServer.h"
#include "support/OwnSettings.h"
#include "support/Wait.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <optional>

using testsupport::FakeCatalogueServer;
using testsupport::FakeResponse;
using testsupport::waitUntil;
using Endpoint = FakeCatalogueServer::Endpoint;
using Variant = FakeCatalogueServer::Variant;

namespace {

// The one outcome of a catalogue request.
struct Outcome {
    // Counts calls from both callbacks together, so a request that reports twice, or reports both
    // success and failure, fails the check in run().
    int calls = 0;
    std::optional<CatalogueLists> results;
    std::optional<net::Error> error;

    CatalogueAPI::Success success()
    {
        // The lambda captures this, so the Outcome must stay alive until the request reports.
        // run() keeps it on its stack until the wait ends.
        return [this](const CatalogueLists &lists) { ++calls; results = lists; };
    }
    CatalogueAPI::Failure failure()
    {
        return [this](const net::Error &e) { ++calls; error = e; };
    }
    bool done() const { return calls > 0; }
};

class CatalogueAPITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removes any stored genre, so charts start from genre 0 in every test.
        settings.remove(CatalogueSettings::genreKey);
        server.useAsCatalogue(settings);
    }
    void TearDown() override
    {
        // Both base-address keys are removed, so one test's address does not reach the next.
        settings.remove(CatalogueSettings::catalogueBaseURLKey);
        settings.remove(CatalogueSettings::albumSearchBaseURLKey);
    }
    // Runs one request and waits for its outcome.
    template <typename Send>
    Outcome run(Send send)
    {
        Outcome outcome;
        send(outcome);
        // These are EXPECT and not ASSERT, so on a timeout the outcome is still returned and the
        // caller's has_value checks report the gap.
        EXPECT_TRUE(waitUntil([&] { return outcome.done(); }));
        EXPECT_EQ(outcome.calls, 1);
        return outcome;
    }
    Outcome searchSongs(const QString &term)
    {
        return run([&](Outcome &o) {
            CatalogueAPI::searchSongs(client, settings, term, nullptr, o.success(), o.failure());
        });
    }
    Outcome searchAlbums(const QString &term)
    {
        return run([&](Outcome &o) {
            CatalogueAPI::searchAlbums(client, settings, term, nullptr, o.success(), o.failure());
        });
    }

    FakeCatalogueServer server;
    testsupport::OwnSettings own;
    // The copy the fake server writes its address into.
    foundation::Settings &settings = own.settings;
    // Declared after the settings reference, so the reference is bound before the client is built
    // from it.
    net::HttpClient client{settings};
};

} // namespace

TEST_F(CatalogueAPITest, TermsTravelAsOneEscapedQueryValue)
{
    // Each case pairs a term with its expected percent-encoding. A space becomes %20; & / + = ? #
    // % quotes and angle brackets are escaped; a non-ASCII letter goes out as its UTF-8 bytes; an
    // existing %20 is escaped again to %2520; ~ _ - . pass through unchanged.
    const struct {
        const char *term;
        QByteArray sent;
    } cases[] = {
        {"Simon & Garfunkel", "Simon%20%26%20Garfunkel"},
        {"#1 hits", "%231%20hits"},
        {"AC/DC", "AC%2FDC"},
        {"Björk", "Bj%C3%B6rk"},
        {"a+b=c?", "a%2Bb%3Dc%3F"},
        {"100% \"live\" <x>", "100%25%20%22live%22%20%3Cx%3E"},
        {"already%20escaped", "already%2520escaped"},
        {"~keep_these-.", "~keep_these-."},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.term);
        // Clears the request log, so the comparison below sees only this case's two requests.
        server.http().clearRequests();
        const QString term = QString::fromUtf8(c.term);
        EXPECT_EQ(CatalogueAPI::escapeTerm(term), QString::fromLatin1(c.sent));
        // The same term goes through both searches. The song search must carry count=40 and the
        // album search country=us, each with the escaped term as its q value.
        searchSongs(term);
        searchAlbums(term);
        EXPECT_EQ(server.requestLines(),
                  (QList<QByteArray>{"GET /app/mp3Search.php?q=" + c.sent + "&count=40 HTTP/1.1",
                                     "GET /app/zEziroz.php?q=" + c.sent + "&country=us HTTP/1.1"}));
    }
}

TEST_F(CatalogueAPITest, AlbumIdsAreEscapedLikeTerms)
{
    // Ids are escaped the same way, so '&' and '=' cannot add a parameter and '/' cannot change
    // the path. For example, 12&country=gb arrives as a single albumid value.
    const struct {
        const char *id;
        QByteArray sent;
    } cases[] = {
        {"1440857781", "1440857781"},
        {"12&country=gb", "12%26country%3Dgb"},
        {"../admin", "..%2Fadmin"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        server.http().clearRequests();
        run([&](Outcome &o) { CatalogueAPI::albumTracks(client, settings, c.id, nullptr, o.success(), o.failure()); });
        EXPECT_EQ(server.requestLines(),
                  QList<QByteArray>{"GET /app/albumTracks.php?albumid=" + c.sent + "&country=us HTTP/1.1"});
    }
}

TEST_F(CatalogueAPITest, ExactlyOneSlashBetweenBaseAndPath)
{
    const QString root = QStringLiteral("http://127.0.0.1:%1").arg(server.http().port());
    // The bases end with no slash, one or two slashes, with or without a subpath. The server must
    // see a single slash before app/ in every case.
    const struct {
        QString base;
        QByteArray prefix;
    } cases[] = {
        {root, "/app/"},
        {root + "/", "/app/"},
        {root + "//", "/app/"},
        {root + "/catalogue", "/catalogue/app/"},
        {root + "/catalogue/", "/catalogue/app/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.base.toStdString());
        settings.setString(CatalogueSettings::catalogueBaseURLKey, c.base);
        // Worked case: for root + "//", chopped(2) leaves root, so the URL must be
        // root/app/mp3Search.php?q=x&count=40. For root + "/catalogue/", chopped(1) gives
        // root/catalogue/app/....
        EXPECT_EQ(CatalogueAPI::songSearchURL(settings, "x").toEncoded(),
                  c.base.chopped(c.base.endsWith("//") ? 2 : c.base.endsWith('/') ? 1 : 0).toUtf8()
                      + "/app/mp3Search.php?q=x&count=40");
        server.http().clearRequests();
        Outcome outcome;
        CatalogueAPI::searchSongs(client, settings, "x", nullptr, outcome.success(), outcome.failure());
        // Waits first for the request line and then for the outcome, so the request has ended
        // before the next case changes the base.
        ASSERT_TRUE(waitUntil([&] { return server.requestLines().size() == 1; }));
        EXPECT_EQ(server.requestLines().first(), "GET " + c.prefix + "mp3Search.php?q=x&count=40 HTTP/1.1");
        ASSERT_TRUE(waitUntil([&] { return outcome.done(); }));
    }
}

TEST_F(CatalogueAPITest, AddressesFallBackToTheDefaultsWhenNoneIsStored)
{
    // No stored catalogue base and an empty album-search base must both fall back to their
    // defaults. The expected strings append "app/" straight onto each default.
    settings.remove(CatalogueSettings::catalogueBaseURLKey);
    settings.setString(CatalogueSettings::albumSearchBaseURLKey, "");
    EXPECT_EQ(CatalogueAPI::songSearchURL(settings, "a b").toString(QUrl::FullyEncoded),
              CatalogueSettings::defaultCatalogueBaseURL() + "app/mp3Search.php?q=a%20b&count=40");
    EXPECT_EQ(CatalogueAPI::albumSearchURL(settings, "a").toString(QUrl::FullyEncoded),
              CatalogueSettings::defaultAlbumSearchBaseURL() + "app/zEziroz.php?q=a&country=us");
    // The two defaults are on different hosts, so swapping them fails this test.
    EXPECT_NE(QUrl(CatalogueSettings::defaultCatalogueBaseURL()).host(),
              QUrl(CatalogueSettings::defaultAlbumSearchBaseURL()).host());
}

TEST_F(CatalogueAPITest, ChartsCarryGenreZeroUntilOneIsChosen)
{
    // Clears the log, sends the song chart and then the album chart, and returns both request
    // lines in that order.
    const auto charts = [&] {
        server.http().clearRequests();
        run([&](Outcome &o) { CatalogueAPI::topSongs(client, settings, nullptr, o.success(), o.failure()); });
        run([&](Outcome &o) { CatalogueAPI::topAlbums(client, settings, nullptr, o.success(), o.failure()); });
        return server.requestLines();
    };
    EXPECT_EQ(charts(), (QList<QByteArray>{"GET /app/charts.php?type=songs&genre=0&country=us HTTP/1.1",
                                           "GET /app/charts.php?type=albums&genre=0&country=us HTTP/1.1"}));
    // A stored genre that is not a number reads back as 0.
    settings.setString(CatalogueSettings::genreKey, "not a number");
    EXPECT_EQ(CatalogueSettings::genre(settings), 0);
    // Once an integer genre is stored, both chart requests carry its decimal value.
    settings.setInteger(CatalogueSettings::genreKey, 1122);
    EXPECT_EQ(charts(), (QList<QByteArray>{"GET /app/charts.php?type=songs&genre=1122&country=us HTTP/1.1",
                                           "GET /app/charts.php?type=albums&genre=1122&country=us HTTP/1.1"}));
}

TEST_F(CatalogueAPITest, EmptyAlbumAnswersAreAskedAgainWithTheSameQuery)
{
    // Two empty answers come before a real one. The search is sent three times with the identical
    // escaped query and succeeds with the third answer's three results.
    server.setEmptyAnswers(2);
    const Outcome outcome = searchAlbums("Simon & Garfunkel");
    ASSERT_TRUE(outcome.results.has_value());
    EXPECT_EQ(outcome.results->count(), 3);
    const QByteArray line = "GET /app/zEziroz.php?q=Simon%20%26%20Garfunkel&country=us HTTP/1.1";
    EXPECT_EQ(server.requestLines(), (QList<QByteArray>{line, line, line}));
}

TEST_F(CatalogueAPITest, EndlessEmptyAnswersEndWithNoResultsAfterTheBound)
{
    // More empty answers than the bound allows: requests stop at 1 + maximumEmptyRepeats, and
    // success is called with empty lists that still carry the album-search keys.
    server.setEmptyAnswers(1000);
    const Outcome outcome = searchAlbums("x");
    ASSERT_TRUE(outcome.results.has_value());
    EXPECT_TRUE(outcome.results->isEmpty());
    EXPECT_EQ(outcome.results->keys(), CatalogueAPI::keysOf(CatalogueRequest::AlbumSearch));
    EXPECT_EQ(server.requestCount(Endpoint::AlbumSearch), 1 + CatalogueAPI::maximumEmptyRepeats);
    // This 300 ms wait must time out, showing that no repeats go on after the outcome was
    // delivered.
    EXPECT_FALSE(waitUntil([&] { return server.requestCount(Endpoint::AlbumSearch) > 6; }, 300));
}

TEST_F(CatalogueAPITest, CancellingAnAlbumSearchStopsItsRepeats)
{
    // The handle is cancelled the moment the server holds the chosen request and before it answers,
    // so exactly that many requests were ever sent: a request already on its way when the client
    // cancels would still reach the server and make any later count ambiguous.
    for (const int cancelAt : {1, 3}) {
        SCOPED_TRACE(cancelAt);
        server.http().clearRequests();
        server.setEmptyAnswers(1000);
        Outcome outcome;
        net::RequestHandle handle;
        QObject watcher;
        // Runs as each request reaches the server, so the handle is cancelled at the first send
        // when cancelAt is 1 and at the second repeat when cancelAt is 3.
        QObject::connect(&server.http(), &testsupport::FakeHttpServer::requestReceived, &watcher, [&] {
            if (server.requestCount(Endpoint::AlbumSearch) == cancelAt)
                handle.cancel();
        });
        handle = CatalogueAPI::searchAlbums(client, settings, "x", nullptr, outcome.success(), outcome.failure());
        ASSERT_TRUE(waitUntil([&] { return server.requestCount(Endpoint::AlbumSearch) >= cancelAt; }));
        // After the cancel, neither callback may fire and no further request may arrive within 300
        // ms.
        EXPECT_FALSE(
            waitUntil([&] { return outcome.done() || server.requestCount(Endpoint::AlbumSearch) > cancelAt; }, 300));
        EXPECT_EQ(server.requestCount(Endpoint::AlbumSearch), cancelAt);
    }
}

TEST_F(CatalogueAPITest, FailuresCarryADescriptionForTheAlert)
{
    // Each broken-answer variant maps to one error kind: wrong content type, a 500 status, a body
    // that is not JSON, a top level that is not an object, and a "response" that is not a list.
    const struct {
        const char *name;
        Variant variant;
        net::Error::Kind kind;
    } cases[] = {
        {"served as application/json", Variant::WrongContentType, net::Error::Kind::ContentType},
        {"status 500", Variant::ServerError, net::Error::Kind::HttpStatus},
        {"an HTML page", Variant::NotJson, net::Error::Kind::BadBody},
        {"an array at the top", Variant::NotAnObject, net::Error::Kind::BadBody},
        {"response is an object", Variant::ResponseNotAList, net::Error::Kind::BadBody},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every endpoint is switched to the variant, so all five request kinds must fail with the
        // same kind.
        for (Endpoint endpoint : {Endpoint::SongSearch, Endpoint::AlbumSearch, Endpoint::AlbumTracks, Endpoint::Charts})
            server.setVariant(endpoint, c.variant);
        const Outcome outcomes[] = {
            searchSongs("x"),
            searchAlbums("x"),
            run([this](Outcome &o) {
                CatalogueAPI::albumTracks(client, settings, "1", nullptr, o.success(), o.failure());
            }),
            run([this](Outcome &o) { CatalogueAPI::topSongs(client, settings, nullptr, o.success(), o.failure()); }),
            run([this](Outcome &o) { CatalogueAPI::topAlbums(client, settings, nullptr, o.success(), o.failure()); }),
        };
        for (const Outcome &outcome : outcomes) {
            ASSERT_TRUE(outcome.error.has_value());
            EXPECT_EQ(outcome.error->kind(), c.kind);
            // The description is the alert's text, so it must not be empty for any kind.
            EXPECT_FALSE(outcome.error->description().isEmpty());
        }
    }
}

TEST_F(CatalogueAPITest, HtmlWithACharsetIsAccepted)
{
    // A text/html type with a charset parameter is accepted, unlike application/json in the
    // failure cases above.
    server.http().route(FakeCatalogueServer::pathOf(Endpoint::SongSearch),
                        FakeResponse::text(server.fixture("songSearch.json"), "text/html; charset=UTF-8"));
    const Outcome outcome = searchSongs("x");
    ASSERT_TRUE(outcome.results.has_value());
    EXPECT_EQ(outcome.results->count(), 3);
}

TEST_F(CatalogueAPITest, SongSearchFieldsInAnswerOrder)
{
    const Outcome outcome = searchSongs("Simon");
    ASSERT_TRUE(outcome.results.has_value());
    const CatalogueLists &lists = *outcome.results;
    // The lists keep the answer's result order, and non-ASCII titles arrive intact.
    EXPECT_EQ(lists.list("title"), (QStringList{"The Sound of Silence", "Mrs. Robinson", "Jóga"}));
    EXPECT_EQ(lists.list("artist"), (QStringList{"Simon & Garfunkel", "Simon & Garfunkel", "Björk"}));
    EXPECT_EQ(lists.value("url", 2), server.baseAddress() + "files/joga.mp3");
    EXPECT_EQ(lists.list("duration"), (QStringList{"3:05", "4:02", "5:05"}));
}

TEST_F(CatalogueAPITest, OtherRequestsReadTheirFieldsAndIdsAsDecimalText)
{
    const Outcome albums = searchAlbums("x");
    ASSERT_TRUE(albums.results.has_value());
    // Numeric album ids become plain decimal text, with no exponent or fraction.
    EXPECT_EQ(albums.results->list("albumId"), (QStringList{"1440857781", "1440858000", "1440859123"}));
    EXPECT_EQ(albums.results->value("img200x200", 0), server.baseAddress() + "covers/bookends.png");

    const Outcome tracks = run([this](Outcome &o) {
        CatalogueAPI::albumTracks(client, settings, "1", nullptr, o.success(), o.failure());
    });
    ASSERT_TRUE(tracks.results.has_value());
    EXPECT_EQ(tracks.results->list("trackName"),
              (QStringList{"Save the Life of My Child", "America", "Mrs. Robinson"}));
    EXPECT_EQ(tracks.results->value("copyright", 0), "℗ 1968 Columbia Records");
    // Only the year is compared, so the rest of the date format is left free.
    EXPECT_EQ(tracks.results->value("releaseDate", 0).left(4), "1968");

    const Outcome songChart =
        run([this](Outcome &o) { CatalogueAPI::topSongs(client, settings, nullptr, o.success(), o.failure()); });
    ASSERT_TRUE(songChart.results.has_value());
    // The song chart's keys must be exactly those keysOf gives for SongChart.
    EXPECT_EQ(songChart.results->keys(), CatalogueAPI::keysOf(CatalogueRequest::SongChart));
    EXPECT_EQ(songChart.results->list("albumName"), (QStringList{"Homogenic", "Bookends"}));

    const Outcome albumChart =
        run([this](Outcome &o) { CatalogueAPI::topAlbums(client, settings, nullptr, o.success(), o.failure()); });
    ASSERT_TRUE(albumChart.results.has_value());
    EXPECT_EQ(albumChart.results->list("albumId"), (QStringList{"1440859123", "1440857781"}));
}

TEST_F(CatalogueAPITest, ResultsLackingKeysKeepTheListsParallel)
{
    // MissingKeys drops one key from each of three results. Going by the message below, it also
    // puts a number and a null in the list.
    for (Endpoint endpoint : {Endpoint::SongSearch, Endpoint::AlbumSearch})
        server.setVariant(endpoint, Variant::MissingKeys);
    const Outcome songs = searchSongs("x");
    const Outcome albums = searchAlbums("x");
    for (const Outcome *outcome : {&songs, &albums}) {
        ASSERT_TRUE(outcome->results.has_value());
        const CatalogueLists &lists = *outcome->results;
        // The non-object entries are not counted, so only the three objects make rows.
        EXPECT_EQ(lists.count(), 3) << "the number and the null are no results";
        int missing = 0;
        for (const QString &key : lists.keys()) {
            // Every key's list has three entries, with an empty string where a result lacked the
            // key, so row i of every list belongs to result i.
            EXPECT_EQ(lists.list(key).size(), 3) << key.toStdString();
            for (int row = 0; row < 3; ++row) {
                if (!lists.contains(key, row)) {
                    ++missing;
                    EXPECT_EQ(lists.value(key, row), QString());
                }
            }
        }
        // Three gaps in all, one for each result.
        EXPECT_EQ(missing, 3) << "one key removed from each result";
    }
    EXPECT_EQ(songs.results->value("title", 0), "The Sound of Silence"); // result 0 lost "artist"
    EXPECT_FALSE(songs.results->contains("artist", 0));
}

TEST_F(CatalogueAPITest, AnEmptyResponseListIsAnEmptyResult)
{
    // An empty response list is a success with no rows, not an error.
    server.setVariant(Endpoint::SongSearch, Variant::EmptyResponse);
    const Outcome outcome = searchSongs("x");
    ASSERT_TRUE(outcome.results.has_value());
    EXPECT_TRUE(outcome.results->isEmpty());
    EXPECT_EQ(outcome.results->list("title"), QStringList{});
}

TEST(CatalogueAnswerTest, BytesReadForTheArtistPage)
{
    // readAnswer sorts bytes into Results, Empty or Malformed. Only Malformed carries a problem
    // text, and only Results has rows.
    const struct {
        const char *name;
        QByteArray bytes;
        CatalogueAnswer::Form form;
        int count;
    } cases[] = {
        {"two albums", R"({"response":[{"artist":"A","albumId":7},{"albumName":"B"}]})",
         CatalogueAnswer::Form::Results, 2},
        {"empty form", R"({"empty":1})", CatalogueAnswer::Form::Empty, 0},
        {"not json", "<html>", CatalogueAnswer::Form::Malformed, 0},
        {"a string", R"("text")", CatalogueAnswer::Form::Malformed, 0},
        {"no response", R"({"results":[]})", CatalogueAnswer::Form::Malformed, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CatalogueAnswer answer = CatalogueAPI::readAnswer(c.bytes, CatalogueRequest::AlbumSearch);
        EXPECT_EQ(answer.form, c.form);
        EXPECT_EQ(answer.lists.count(), c.count);
        EXPECT_EQ(answer.problem.isEmpty(), c.form != CatalogueAnswer::Form::Malformed);
    }
    const CatalogueAnswer albums = CatalogueAPI::readAnswer(QByteArray(cases[0].bytes), CatalogueRequest::AlbumSearch);
    // The number 7 reads as the text "7". The second result has no albumId, so its row holds an
    // empty string.
    EXPECT_EQ(albums.lists.list("albumId"), (QStringList{"7", ""}));
    EXPECT_FALSE(albums.lists.contains("artist", 1));
    // "empty" means something only to the album search.
    EXPECT_EQ(CatalogueAPI::readAnswer(QByteArray(R"({"empty":1})"), CatalogueRequest::SongSearch).form,
              CatalogueAnswer::Form::Malformed);
}

TEST(CatalogueListsTest, ValuesAsText)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the exact text expected shows
    // the integer is kept whole.
    const QJsonDocument document = QJsonDocument::fromJson(
        R"({"s":"x","i":1440859123,"big":9007199254740993,"neg":-4,"f":2.5,"t":true,"n":null,"a":[1],"o":{}})");
    const QJsonObject object = document.object();
    const struct {
        const char *key;
        const char *text;
    } cases[] = {{"s", "x"}, {"i", "1440859123"}, {"big", "9007199254740993"}, {"neg", "-4"}, {"f", "2.5"},
                 {"t", "true"}, {"n", ""}, {"a", ""}, {"o", ""}};
    // Null, arrays and objects read as empty text, booleans as true or false, and 2.5 keeps its
    // fraction.
    for (const auto &c : cases)
        EXPECT_EQ(CatalogueLists::textOf(object.value(c.key)), QString::fromLatin1(c.text)) << c.key;
}
