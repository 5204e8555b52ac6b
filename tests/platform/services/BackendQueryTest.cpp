/*
 * Runs services::BackendQuery against a FakeBackendServer. The tests check the request it sends,
 * the order and typing of the objects it returns, and how each failure is reported. A query takes
 * a class name, a BackendService holding the address and keys, and an HttpClient.
 * findObjectsInBackground then makes one callback, which Outcome records together with the thread
 * it ran on, while waitUntil spins until it lands. Further tests cover cancellation, a destroyed
 * context object, URL escaping, value conversion in BackendObject, and reading the base URL from
 * Settings.
 */
#include "services/BackendQuery.h"
#include "net/HttpClient.h"

#include "foundation/Settings.h"
#include "support/FakeBackendServer.h"
#include "support/OwnSettings.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using services::BackendError;
using services::BackendObject;
using services::BackendQuery;
using services::BackendService;
using testsupport::FakeBackendServer;
using testsupport::FakeResponse;
using testsupport::waitUntil;

namespace {

// The one outcome of a query, and the thread it arrived on.
struct Outcome {
    // Counts callbacks, so a test can both wait for the first one and assert that no second one
    // followed.
    int calls = 0;
    QList<BackendObject> objects;
    std::optional<BackendError> error;
    bool onMainThread = false;

    // The closure captures this, so each Outcome has to stay alive for as long as its query might
    // still call back.
    BackendQuery::ResultBlock block()
    {
        return [this](const QList<BackendObject> &found, const std::optional<BackendError> &failure) {
            ++calls;
            objects = found;
            error = failure;
            // True only when the callback runs on the thread that owns the QCoreApplication
            // instance.
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    }
};

// Returned by value, so each call gives a separate service that one case can change without
// touching the others.
BackendService serviceFor(const FakeBackendServer &server)
{
    BackendService service;
    server.configure(service);
    return service;
}

// Every query here sorts by "position", which is why the expected request line and URLs end in
// "?order=position".
BackendQuery positionQuery(const QString &className, const BackendService &service, net::HttpClient &client)
{
    BackendQuery query(className, service, client);
    query.orderByAscending("position");
    return query;
}

} // namespace

TEST(BackendQueryTest, AsksWithBothKeysAndDeliversTheObjectsInOrderOnTheMainThread)
{
    testsupport::OwnSettings own;
    net::HttpClient client(own.settings);
    FakeBackendServer server("app-id", "client-key");
    // The objects are stored out of position order; the test expects them back in position order,
    // as First, Second, Third.
    server.setObjects("FeaturedAlbums", QJsonArray{QJsonObject{{"position", 2}, {"albumName", "Third"}},
                                                   QJsonObject{{"position", 0}, {"albumName", "First"}, {"albumID", 9001}},
                                                   QJsonObject{{"position", 1}, {"albumName", "Second"}}});
    Outcome outcome;
    positionQuery("FeaturedAlbums", serviceFor(server), client).findObjectsInBackground(nullptr, outcome.block());
    ASSERT_TRUE(waitUntil([&] { return outcome.calls > 0; }));

    ASSERT_EQ(server.http().requests().size(), 1);
    const testsupport::FakeRequest request = server.http().requests().constFirst();
    // The class name goes into the path and the ordering into the query string, while both keys
    // travel as headers rather than in the URL.
    EXPECT_EQ(request.requestLine, "GET /parse/classes/FeaturedAlbums?order=position HTTP/1.1");
    EXPECT_EQ(request.headers.value("x-parse-application-id"), "app-id");
    EXPECT_EQ(request.headers.value("x-parse-client-key"), "client-key");

    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_FALSE(outcome.error);
    ASSERT_EQ(outcome.objects.size(), 3);
    EXPECT_EQ(outcome.objects[0].stringForKey("albumName"), "First");
    EXPECT_EQ(outcome.objects[1].stringForKey("albumName"), "Second");
    EXPECT_EQ(outcome.objects[2].stringForKey("albumName"), "Third");
    // A numeric field read with stringForKey comes back as its decimal text (9001 gives "9001"); a
    // field missing from an object gives an empty optional.
    EXPECT_EQ(outcome.objects[0].stringForKey("albumID"), "9001");
    EXPECT_EQ(outcome.objects[2].integerForKey("position"), 2);
    EXPECT_FALSE(outcome.objects[1].stringForKey("albumID"));
    EXPECT_EQ(outcome.calls, 1);
}

TEST(BackendQueryTest, EveryFailureComesBackAsAnErrorOnce)
{
    testsupport::OwnSettings own;
    net::HttpClient client(own.settings);
    FakeBackendServer server("app-id", "client-key");
    server.setAnswer("Broken", FakeResponse::text("<html>Internal error</html>", "text/html", 500));
    server.setAnswer("Page", FakeResponse::text("<html>maintenance</html>", "text/html"));
    server.setAnswer("NotAList", FakeResponse::text(R"({"results": {"position": 0}})", "application/json"));
    server.setAnswer("NoResults", FakeResponse::text(R"({"result": []})", "application/json"));
    server.setAnswer("TopArray", FakeResponse::text(R"([{"position": 0}])", "application/json"));
    server.setAnswer("Numbers", FakeResponse::text(R"({"results": [{"position": 0}, 7]})", "application/json"));

    // wrongKey keeps the server's address but sends a client key the fake server rejects, which
    // the table expects as status 401.
    BackendService wrongKey = serviceFor(server);
    wrongKey.setApplicationId("app-id", "not-the-key");
    BackendService refused = serviceFor(server);
    // Nothing answers at refusedUrl, so the failure carries no HTTP status and the case expects 0.
    refused.setBaseURL(testsupport::FakeHttpServer::refusedUrl("/parse/"));

    // Each row picks a class whose canned answer triggers one failure path. Request rows carry the
    // HTTP status that came back. BadAnswer rows have bodies that are not a JSON object holding a
    // "results" array of objects, and these carry status 0.
    const struct {
        const char *name;
        QString className;
        BackendService service;
        BackendError::Kind kind;
        int status;
    } cases[] = {
        {"wrong client key", "FeaturedSlider", wrongKey, BackendError::Kind::Request, 401},
        {"server error", "Broken", serviceFor(server), BackendError::Kind::Request, 500},
        {"connection refused", "FeaturedSlider", refused, BackendError::Kind::Request, 0},
        {"not JSON", "Page", serviceFor(server), BackendError::Kind::BadAnswer, 0},
        {"results not a list", "NotAList", serviceFor(server), BackendError::Kind::BadAnswer, 0},
        {"no results", "NoResults", serviceFor(server), BackendError::Kind::BadAnswer, 0},
        {"list at the top", "TopArray", serviceFor(server), BackendError::Kind::BadAnswer, 0},
        {"results not objects", "Numbers", serviceFor(server), BackendError::Kind::BadAnswer, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome;
        positionQuery(c.className, c.service, client).findObjectsInBackground(nullptr, outcome.block());
        ASSERT_TRUE(waitUntil([&] { return outcome.calls > 0; }));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->kind(), c.kind);
        EXPECT_EQ(outcome.error->httpStatus(), c.status);
        EXPECT_EQ(outcome.error->className(), c.className);
        EXPECT_FALSE(outcome.error->description().isEmpty());
        EXPECT_TRUE(outcome.objects.isEmpty());
        EXPECT_TRUE(outcome.onMainThread);
        // userInfoText is checked only when there is a status; for Broken it reads "{className:
        // Broken, code: 500}".
        if (c.status != 0) {
            EXPECT_EQ(outcome.error->userInfoText(),
                      QStringLiteral("{className: %1, code: %2}").arg(c.className).arg(c.status));
        }
    }
}

TEST(BackendQueryTest, AnUnconfiguredServiceSendsNothing)
{
    testsupport::OwnSettings own;
    net::HttpClient client(own.settings);
    FakeBackendServer server;
    // noAddress has keys but no base URL, and noKey has an address but an empty client key; both
    // must fail as NotConfigured, and the last check shows that neither reached the server.
    BackendService noAddress;
    noAddress.setApplicationId("app-id", "client-key");
    BackendService noKey = serviceFor(server);
    noKey.setApplicationId("app-id", "");
    for (const BackendService &service : {noAddress, noKey}) {
        Outcome outcome;
        positionQuery("FeaturedTabs", service, client).findObjectsInBackground(nullptr, outcome.block());
        ASSERT_TRUE(waitUntil([&] { return outcome.calls > 0; }));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->kind(), BackendError::Kind::NotConfigured);
    }
    EXPECT_TRUE(server.http().requests().isEmpty());
}

TEST(BackendQueryTest, ACancelledQueryOrOneWhoseContextWentNeverCallsBack)
{
    testsupport::OwnSettings own;
    net::HttpClient client(own.settings);
    FakeBackendServer server;
    server.setObjects("MoreAlbums", QJsonArray{QJsonObject{{"position", 0}}});
    const BackendService service = serviceFor(server);

    Outcome cancelled;
    // cancel() is called on the returned handle at once, before any answer can arrive.
    positionQuery("MoreAlbums", service, client).findObjectsInBackground(nullptr, cancelled.block()).cancel();
    Outcome orphaned;
    auto context = std::make_unique<QObject>();
    positionQuery("MoreAlbums", service, client).findObjectsInBackground(context.get(), orphaned.block());
    // Destroying the context object after the query has started is expected to drop the callback,
    // just as cancel does.
    context.reset();

    // A query started after both answers after them on the same server.
    Outcome later;
    positionQuery("MoreAlbums", service, client).findObjectsInBackground(nullptr, later.block());
    ASSERT_TRUE(waitUntil([&] { return later.calls > 0; }));
    EXPECT_EQ(later.objects.size(), 1);
    // These zero counts mean something only because of the ordering above: the later query's
    // answer has arrived, so the earlier ones have had their chance to call back.
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(orphaned.calls, 0);
}

TEST(BackendQueryTest, TheAddressEscapesTheClassAndKeepsTheServersRoot)
{
    testsupport::OwnSettings own;
    net::HttpClient client(own.settings);
    BackendService service;
    service.setApplicationId("id", "key");
    service.setBaseURL(QUrl("https://example.org/parse"));
    // setBaseURL adds a missing trailing slash, so "classes/..." resolves beneath /parse instead
    // of replacing its last segment.
    EXPECT_EQ(service.baseURL(), QUrl("https://example.org/parse/"));
    EXPECT_EQ(positionQuery("FeaturedSlider", service, client).url(),
              QUrl("https://example.org/parse/classes/FeaturedSlider?order=position"));
    // The class name is escaped as a single path segment: "/" becomes %2F and "?" becomes %3F, so
    // it can neither add path levels nor start the query string early.
    EXPECT_EQ(positionQuery("a/b?c", service, client).url().toString(QUrl::FullyEncoded),
              "https://example.org/parse/classes/a%2Fb%3Fc?order=position");
}

TEST(BackendQueryTest, ValuesReadByKeyAcceptTextAndNumbers)
{
    // One field of each JSON type, to pin down which types integerForKey and stringForKey accept.
    const BackendObject object(QJsonObject{{"whole", 3}, {"text", "12"}, {"fraction", 1.5}, {"word", "abc"},
                                           {"flag", true}, {"big", 12345678901.0}});
    EXPECT_EQ(object.integerForKey("whole"), 3);
    EXPECT_EQ(object.integerForKey("text"), 12);
    // 12345678901 is outside 32-bit range, so the result has to be 64-bit; it is held as a double
    // with no fraction and still counts as a whole number.
    EXPECT_EQ(object.integerForKey("big"), 12345678901LL);
    // 1.5 is refused rather than cut to 1; text that is not a number, and booleans, are refused as
    // well.
    EXPECT_FALSE(object.integerForKey("fraction"));
    EXPECT_FALSE(object.integerForKey("word"));
    EXPECT_FALSE(object.integerForKey("flag"));
    EXPECT_FALSE(object.integerForKey("missing"));
    EXPECT_EQ(object.stringForKey("whole"), "3");
    EXPECT_EQ(object.stringForKey("big"), "12345678901");
    EXPECT_EQ(object.stringForKey("word"), "abc");
    // A boolean does not turn into text either: only strings and numbers pass stringForKey.
    EXPECT_FALSE(object.stringForKey("flag"));
    EXPECT_FALSE(object.objectForKey("missing").isValid());
}

TEST(BackendQueryTest, TheLaunchTakesTheServerAddressFromTheSettings)
{
    QTemporaryDir dir;
    foundation::Settings settings(dir.filePath("settings.json"));
    BackendService service;
    service.configureFromSettings(settings, "id", "key", "https://built-in.example/parse/");
    EXPECT_EQ(service.baseURL(), QUrl("https://built-in.example/parse/"));
    settings.setString(BackendService::baseURLSettingsKey, " http://127.0.0.1:4040/parse ");
    service.configureFromSettings(settings, "id", "key", "https://built-in.example/parse/");
    EXPECT_EQ(service.baseURL(), QUrl("http://127.0.0.1:4040/parse/"));
}
