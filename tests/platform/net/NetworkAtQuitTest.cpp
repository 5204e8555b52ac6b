#include "net/HttpClient.h"

#include "support/FakeHttpServer.h"
#include "support/NetworkAtQuit.h"
#include "support/Wait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

using testsupport::FakeHttpServer;
using testsupport::FakeResponse;

// The test programs end their network as the application does: a connection that a manager's
// thread still serves while the application object is taken apart crashes the process after its
// tests have passed. The look is taken as that object begins to go; the process then ends with
// status 3 when anything is left.
TEST(NetworkAtQuitTest, TheSharedManagerAndItsThreadAreGoneBeforeTheApplicationObject)
{
    FakeHttpServer server;
    server.route("/song.mp3", FakeResponse::text("ID3 and the rest", "audio/mpeg"));
    QNetworkAccessManager *manager = net::detail::mainManager();
    QNetworkReply *reply = manager->get(QNetworkRequest(server.url("/song.mp3")));
    ASSERT_TRUE(testsupport::waitUntil([reply] { return reply->isFinished(); }));
    EXPECT_EQ(reply->readAll(), "ID3 and the rest");
    reply->deleteLater();
    ASSERT_GE(testsupport::networkManagerThreadCount(), 1) << "the transfer ran on the manager's own thread";

    testsupport::endProcessIfNetworkOutlivesApplication(manager);
}
