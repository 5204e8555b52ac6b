#include "foundation/Settings.h"
#include "services/BackendService.h"
#include "support/ApplicationEnvironment.h"
#include "support/FakeHttpServer.h"
#include "support/Wait.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::FakeHttpServer;
using testsupport::FakeResponse;

// The application quits as a preview's or a download's connection closes: the network manager they
// share and its thread are gone before the application object is destroyed, so no socket event
// reaches an application object half taken apart. The process looks as that object begins to go,
// and ends with status 3 when anything is left.
TEST(QuitAfterTransferTest, TheNetworkThreadIsGoneBeforeTheApplicationObject)
{
    FakeHttpServer server;
    server.route("/preview.mp3", FakeResponse::text("ID3 and the rest", "audio/mpeg"));
    QTemporaryDir home;
    // The home screen asks its backend at launch; it must be a loopback address that refuses.
    foundation::Settings(home.filePath("settings.json"))
        .setString(services::BackendService::baseURLSettingsKey, FakeHttpServer::refusedUrl("/parse/").toString());
    QProcessEnvironment environment = testsupport::applicationEnvironment(home.path());
    environment.insert("TRANSFER_AT_QUIT_URL", server.url("/preview.mp3").toString());
    QProcess application;
    application.setProcessEnvironment(environment);
    application.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    application.start(QStringLiteral(MELODRIFT_TRANSFER_AT_QUIT), {});
    ASSERT_TRUE(application.waitForStarted(20000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return application.state() == QProcess::NotRunning; }, 60000));

    const QString said = QString::fromUtf8(application.readAllStandardOutput());
    EXPECT_EQ(server.requestCount("/preview.mp3"), 1);
    const QRegularExpressionMatch transferred = QRegularExpression("transferred 0, (\\d+) network threads").match(said);
    ASSERT_TRUE(transferred.hasMatch()) << said.toStdString();
    EXPECT_GE(transferred.captured(1).toInt(), 1) << "the transfer ran on a thread of the manager's own";
    EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(application.exitCode(), 0) << "3: a network thread outlived the application object";
}
