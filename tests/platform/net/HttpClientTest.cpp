/*
 * Tests net::HttpClient against a local FakeHttpServer. It covers media-type parsing, when
 * getJson() succeeds, the answer-size cap read from settings, error kinds and descriptions, raw
 * get(), which addresses are allowed, cancelling, a destroyed context object, and
 * getSynchronously() on and off the main thread. Requests are asynchronous: each test hands the
 * client callbacks from an Outcome, then spins the event loop with waitUntil until the Outcome
 * reports it is done. After that it checks that exactly one callback ran, along with the result or
 * the Error kind. Every client is built on a testsupport::OwnSettings object made by that test.
 */
#include "net/HttpClient.h"

#include "foundation/Dispatch.h"
#include "foundation/Settings.h"
#include "support/FakeHttpServer.h"
#include "support/OwnSettings.h"
#include "support/Wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

using net::Error;
using net::HttpClient;
using testsupport::FakeHttpServer;
using testsupport::FakeResponse;
using testsupport::waitUntil;

namespace {

// Collects the one outcome of an asynchronous request.
struct Outcome {
    // Counts calls across all three callbacks, so a test can check that the request finished
    // exactly once and did not report both success and failure.
    int calls = 0;
    std::optional<QJsonDocument> json;
    std::optional<net::Response> response;
    std::optional<Error> error;

    // The lambdas capture this, so the Outcome must stay alive until its callback has run or can
    // no longer run; the tests keep it in scope past waitUntil.
    HttpClient::JsonSuccess jsonSuccess()
    {
        return [this](const QJsonDocument &document) { ++calls; json = document; };
    }
    HttpClient::ResponseSuccess responseSuccess()
    {
        return [this](const net::Response &answer) { ++calls; response = answer; };
    }
    HttpClient::Failure failure()
    {
        return [this](const Error &e) { ++calls; error = e; };
    }
    bool done() const { return calls > 0; }
};

} // namespace

TEST(HttpClientTest, MediaTypeIgnoresParametersCaseAndSpaces)
{
    // The media type is the part before ';', with outer spaces trimmed and letters lower-cased.
    EXPECT_EQ(HttpClient::mediaType("text/html; charset=UTF-8"), "text/html");
    EXPECT_EQ(HttpClient::mediaType(" Text/HTML ;charset=utf-8"), "text/html");
    EXPECT_EQ(HttpClient::mediaType("application/json"), "application/json");
    // Empty input gives an empty media type.
    EXPECT_EQ(HttpClient::mediaType(""), "");
}

// A table row: what the server sends, which media types the client may accept, and the expected
// Error kind.
struct JsonCase {
    const char *name;
    FakeResponse served;
    QStringList acceptable;
    std::optional<Error::Kind> failure; // none: success
};

// Going by these rows, FakeResponse::text with no explicit type sends a type that counts as
// text/html and is not in defaultJsonContentTypes().
TEST(HttpClientTest, JsonRequestSucceedsOnlyForGoodStatusAcceptableTypeAndJsonBody)
{
    testsupport::OwnSettings own;
    HttpClient client(own.settings);
    const QStringList html{"text/html"};
    // Acceptance depends only on the given list, so application/json fails when only text/html is
    // allowed. A missing type also fails, any non-2xx status fails before the body is looked at,
    // and a body must parse as JSON, where an empty body counts as BadBody. A connection that
    // drops mid-body is a Transport failure rather than a BadBody one.
    const JsonCase cases[] = {
        {"html declared as html", FakeResponse::text(R"({"response":[]})"), html, std::nullopt},
        {"html with charset", FakeResponse::text(R"({"response":[]})", "text/html; charset=UTF-8"), html, std::nullopt},
        {"array at the top", FakeResponse::text(R"([1,2])"), html, std::nullopt},
        {"json where only html is acceptable", FakeResponse::text("{}", "application/json"), html,
         Error::Kind::ContentType},
        {"json with the default set", FakeResponse::text("{}", "application/json"),
         HttpClient::defaultJsonContentTypes(), std::nullopt},
        {"html with the default set", FakeResponse::text("{}"), HttpClient::defaultJsonContentTypes(),
         Error::Kind::ContentType},
        {"no content type", FakeResponse::text("{}", ""), html, Error::Kind::ContentType},
        {"status 500", FakeResponse::text("{}", "text/html", 500), html, Error::Kind::HttpStatus},
        {"status 404", FakeResponse::text("{}", "text/html", 404), html, Error::Kind::HttpStatus},
        {"not json", FakeResponse::text("<html>oops</html>"), html, Error::Kind::BadBody},
        {"empty body", FakeResponse::text(""), html, Error::Kind::BadBody},
        {"cut mid-body", [] {
             FakeResponse r = FakeResponse::text(R"({"response":["a long enough answer"]})");
             // The server closes the connection after 10 bytes, well before the end of the body.
             r.closeAfterBytes = 10;
             return r;
         }(),
         html, Error::Kind::Transport},
    };
    for (const JsonCase &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server;
        server.route("/answer", c.served);
        Outcome outcome;
        // A null context, so only the callbacks tie the request to this Outcome.
        client.getJson(server.url("/answer"), c.acceptable, nullptr, outcome.jsonSuccess(), outcome.failure());
        ASSERT_TRUE(waitUntil([&] { return outcome.done(); }));
        EXPECT_EQ(outcome.calls, 1);
        if (c.failure) {
            ASSERT_TRUE(outcome.error.has_value());
            EXPECT_EQ(outcome.error->kind(), *c.failure);
            // Every failure kind carries a readable description.
            EXPECT_FALSE(outcome.error->description().isEmpty());
        } else {
            EXPECT_FALSE(outcome.error.has_value()) << outcome.error->description().toStdString();
            ASSERT_TRUE(outcome.json.has_value());
            // Compares compact forms, so the success callback's document matches the served JSON
            // whatever its layout.
            EXPECT_EQ(outcome.json->toJson(QJsonDocument::Compact),
                      QJsonDocument::fromJson(c.served.body).toJson(QJsonDocument::Compact));
        }
    }
}

// A JSON array of exactly this many bytes.
QByteArray jsonOfSize(int bytes)
{
    // Two bytes of opening bracket and quote, bytes - 4 x's, then two closing bytes;
    // jsonOfSize(4096) holds 4092 x's. It needs bytes >= 4.
    return "[\"" + QByteArray(bytes - 4, 'x') + "\"]";
}

TEST(HttpClientTest, AnswersOverTheSizeCapAreStoppedWithTheReason)
{
    testsupport::OwnSettings own;
    foundation::Settings &settings = own.settings;
    HttpClient client(settings);
    // With the key removed the default applies: 8 * 1024 * 1024 = 8388608 bytes.
    settings.remove(HttpClient::maximumAnswerBytesSettingsKey);
    EXPECT_EQ(HttpClient::maximumAnswerBytes(settings), 8 * 1024 * 1024);
    settings.setInteger(HttpClient::maximumAnswerBytesSettingsKey, 4096);
    // Sends the body in 1 KiB chunks with a 5 ms pause between them; a 256 KiB body is then 256
    // chunks, and the 4096-byte cap is passed within the fifth chunk.
    const auto trickled = [](QByteArray body) {
        FakeResponse r = FakeResponse::text(std::move(body));
        r.chunkSize = 1024;
        r.chunkPauseMs = 5;
        return r;
    };
    // A body of exactly 4096 bytes passes and one of 4097 fails, so the cap is inclusive.
    const JsonCase cases[] = {
        {"as large as the cap", FakeResponse::text(jsonOfSize(4096)), {"text/html"}, std::nullopt},
        {"one byte over", FakeResponse::text(jsonOfSize(4097)), {"text/html"}, Error::Kind::TooLarge},
        {"far over, trickled", trickled(jsonOfSize(256 * 1024)), {"text/html"}, Error::Kind::TooLarge},
    };
    for (const JsonCase &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server;
        server.route("/answer", c.served);
        Outcome json;
        // Both getJson() and raw get() run for every row, so both must apply the cap.
        client.getJson(server.url("/answer"), c.acceptable, nullptr, json.jsonSuccess(), json.failure());
        Outcome raw;
        client.get(server.url("/answer"), nullptr, raw.responseSuccess(), raw.failure());
        ASSERT_TRUE(waitUntil([&] { return json.done() && raw.done(); }));
        for (const Outcome *outcome : {&json, &raw}) {
            EXPECT_EQ(outcome->calls, 1);
            if (c.failure) {
                ASSERT_TRUE(outcome->error.has_value());
                EXPECT_EQ(outcome->error->kind(), *c.failure);
                // The failure's description names the cap that was passed.
                EXPECT_TRUE(outcome->error->description().contains("4096")) << outcome->error->description().toStdString();
            } else {
                EXPECT_FALSE(outcome->error.has_value()) << outcome->error->description().toStdString();
            }
        }
    }
    // Removes the cap again, as the start of this test does before checking the default.
    settings.remove(HttpClient::maximumAnswerBytesSettingsKey);
}

TEST(HttpClientTest, ErrorDescriptionsNameWhatWentWrong)
{
    testsupport::OwnSettings own;
    HttpClient client(own.settings);
    FakeHttpServer server;
    // The type carries a charset parameter, but the description is checked only for the bare media
    // type.
    server.route("/json", FakeResponse::text("{}", "application/json; charset=UTF-8"));
    server.route("/broken", FakeResponse::text("{}", "text/html", 500));
    Outcome typeOutcome;
    Outcome statusOutcome;
    client.getJson(server.url("/json"), {"text/html"}, nullptr, typeOutcome.jsonSuccess(), typeOutcome.failure());
    client.getJson(server.url("/broken"), {"text/html"}, nullptr, statusOutcome.jsonSuccess(), statusOutcome.failure());
    ASSERT_TRUE(waitUntil([&] { return typeOutcome.done() && statusOutcome.done(); }));
    ASSERT_TRUE(typeOutcome.error && statusOutcome.error);
    EXPECT_TRUE(typeOutcome.error->description().contains("application/json"));
    EXPECT_TRUE(statusOutcome.error->description().contains("500"));
    // The HTTP status is also available on the error as a number, not just in the text.
    EXPECT_EQ(statusOutcome.error->httpStatus(), 500);
}

TEST(HttpClientTest, RawGetGivesBytesOfAnyTypeAndTheMediaType)
{
    testsupport::OwnSettings own;
    HttpClient client(own.settings);
    FakeHttpServer server;
    const QByteArray page("<html><body>\xc3\xa9</body></html>");
    server.route("/page", FakeResponse::text(page, "text/html; charset=UTF-8"));
    // The explicit length keeps all three bytes, since building from a char pointer alone would
    // stop at the leading zero byte.
    server.route("/bin", FakeResponse::text(QByteArray("\x00\x01\x02", 3), "application/octet-stream"));
    Outcome pageOutcome;
    Outcome binOutcome;
    client.get(server.url("/page"), nullptr, pageOutcome.responseSuccess(), pageOutcome.failure());
    client.get(server.url("/bin"), nullptr, binOutcome.responseSuccess(), binOutcome.failure());
    ASSERT_TRUE(waitUntil([&] { return pageOutcome.done() && binOutcome.done(); }));
    ASSERT_TRUE(pageOutcome.response && binOutcome.response);
    // The body comes back unchanged, byte for byte.
    EXPECT_EQ(pageOutcome.response->body, page);
    // contentType holds only the media type; the charset parameter is dropped, as mediaType()
    // does.
    EXPECT_EQ(pageOutcome.response->contentType, "text/html");
    EXPECT_EQ(pageOutcome.response->status, 200);
    EXPECT_EQ(binOutcome.response->body, QByteArray("\x00\x01\x02", 3));
}

TEST(HttpClientTest, TransportFailureForARefusedConnection)
{
    testsupport::OwnSettings own;
    HttpClient client(own.settings);
    Outcome outcome;
    client.get(FakeHttpServer::refusedUrl("/x"), nullptr, outcome.responseSuccess(), outcome.failure());
    ASSERT_TRUE(waitUntil([&] { return outcome.done(); }));
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->kind(), Error::Kind::Transport);
    EXPECT_FALSE(outcome.error->description().isEmpty());
}

TEST(HttpClientTest, OnlyHttpAndHttpsAddressesAreFetched)
{
    testsupport::OwnSettings own;
    HttpClient client(own.settings);
    // Schemes other than http and https, an empty address, a relative path, and http with no host
    // are all turned away before anything is sent.
    const char *refused[] = {"file:///etc/passwd", "ftp://127.0.0.1/x", "data:text/html,hi", "javascript:alert(1)",
                             "", "relative/path", "http://"};
    for (const char *address : refused) {
        SCOPED_TRACE(address);
        Outcome outcome;
        client.get(QUrl(address), nullptr, outcome.responseSuccess(), outcome.failure());
        // Even a rejection made before sending reaches the failure callback later, not during
        // get().
        EXPECT_FALSE(outcome.done()) << "callbacks arrive later, never during the call";
        ASSERT_TRUE(waitUntil([&] { return outcome.done(); }));
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->kind(), Error::Kind::UnsupportedAddress);
        EXPECT_TRUE(outcome.error->description().contains("http"));
    }
    // checkAddress() gives no error for an accepted address, and the scheme check ignores case.
    EXPECT_FALSE(HttpClient::checkAddress(QUrl("HTTPS://example.org/a")).has_value());
}

TEST(HttpClientTest, CancelledRequestCallsNothingBack)
{
    testsupport::OwnSettings own;
    HttpClient client(own.settings);
    FakeHttpServer server;
    // 4000 bytes in 100-byte chunks with 20 ms pauses: 40 chunks, about 800 ms on the wire, so the
    // request is still running when cancel() is called.
    FakeResponse slow = FakeResponse::text(QByteArray(4000, 'x'));
    slow.chunkSize = 100;
    slow.chunkPauseMs = 20;
    server.route("/slow", slow);
    Outcome outcome;
    const net::RequestHandle handle =
        client.get(server.url("/slow"), nullptr, outcome.responseSuccess(), outcome.failure());
    // Waits until the server has the request, so cancel() hits a request in flight rather than one
    // not yet sent.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/slow") == 1; }));
    handle.cancel();
    // A second cancel() on the same handle must also be accepted.
    handle.cancel();
    // A second request to the same server shows the loop went on long enough for a late callback.
    Outcome later;
    server.route("/fast", FakeResponse::text("ok"));
    client.get(server.url("/fast"), nullptr, later.responseSuccess(), later.failure());
    ASSERT_TRUE(waitUntil([&] { return later.done(); }));
    // Neither callback may run for the cancelled request within 300 ms.
    EXPECT_FALSE(waitUntil([&] { return outcome.done(); }, 300));
}

TEST(HttpClientTest, GoneContextStopsTheRequestAndItsCallbacks)
{
    testsupport::OwnSettings own;
    HttpClient client(own.settings);
    FakeHttpServer server;
    FakeResponse hanging;
    // The server takes the request and never answers, so only the context can end it.
    hanging.hang = true;
    server.route("/hang", hanging);
    Outcome outcome;
    auto context = std::make_unique<QObject>();
    client.get(server.url("/hang"), context.get(), outcome.responseSuccess(), outcome.failure());
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/hang") == 1; }));
    // Destroying the context object while the request is open must end it with no callback.
    context.reset();
    EXPECT_FALSE(waitUntil([&] { return outcome.done(); }, 300));
}

TEST(HttpClientTest, SynchronousReadIsRefusedOnTheMainThread)
{
    FakeHttpServer server;
    server.route("/x", FakeResponse::text("body"));
    testsupport::OwnSettings own;
    // The last argument is the timeout; on the main thread the call fails with WrongThread before
    // anything is sent, as the zero request count shows.
    const net::SyncResult result = HttpClient::getSynchronously(own.settings, server.url("/x"), 1000);
    EXPECT_FALSE(result.ok());
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->kind(), Error::Kind::WrongThread);
    EXPECT_EQ(server.requestCount("/x"), 0);
}

TEST(HttpClientTest, SynchronousReadOffTheMainThreadGivesTheBodyOrTheError)
{
    FakeHttpServer server;
    server.route("/x", FakeResponse::text("body \xe2\x82\xac", "text/plain"));
    server.route("/missing", FakeResponse::text("", "text/plain", 404));
    FakeResponse hanging;
    hanging.hang = true;
    server.route("/hang", hanging);

    // Shared pointers let the background lambda's copies keep the results and settings alive while
    // the main thread waits.
    struct Results {
        std::optional<net::SyncResult> good, missing, hang, refused;
    };
    auto results = std::make_shared<Results>();
    auto own = std::make_shared<testsupport::OwnSettings>();
    // Captured by reference and written on the background thread; being atomic lets the main
    // thread's wait loop read it.
    std::atomic<int> finished = 0;
    const QUrl good = server.url("/x"), missing = server.url("/missing"), hang = server.url("/hang"),
               refused = FakeHttpServer::refusedUrl();
    // All four synchronous reads run one after another on a background thread, where they are
    // allowed.
    foundation::Dispatch::toBackground([=, &finished] {
        results->good = HttpClient::getSynchronously(own->settings, good, 5000);
        results->missing = HttpClient::getSynchronously(own->settings, missing, 5000);
        // The 200 ms timeout against a server that never answers gives a Transport error.
        results->hang = HttpClient::getSynchronously(own->settings, hang, 200);
        results->refused = HttpClient::getSynchronously(own->settings, refused, 5000);
        ++finished;
    });
    // Allows 10 seconds, which covers the 200 ms timeout plus the three quick requests.
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }, 10000));
    ASSERT_TRUE(results->good->ok());
    EXPECT_EQ(results->good->response->body, QByteArray("body \xe2\x82\xac"));
    EXPECT_EQ(results->good->response->contentType, "text/plain");
    ASSERT_TRUE(results->missing->error.has_value());
    // A 404 comes back as an HttpStatus error, not as a response.
    EXPECT_EQ(results->missing->error->kind(), Error::Kind::HttpStatus);
    ASSERT_TRUE(results->hang->error.has_value());
    EXPECT_EQ(results->hang->error->kind(), Error::Kind::Transport);
    ASSERT_TRUE(results->refused->error.has_value());
    EXPECT_EQ(results->refused->error->kind(), Error::Kind::Transport);
}
