#include "foundation/Settings.h"
#include "services/BackendService.h"
#include "support/ApplicationEnvironment.h"
#include "support/FakeHttpServer.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

// The application as a process of its own, ended by a signal as a desktop session or a terminal
// ends it.
TEST(QuitSignalTest, TermAndInterruptQuitThroughTheApplicationsOwnQuit)
{
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        QTemporaryDir home;
        QProcessEnvironment environment = testsupport::applicationEnvironment(home.path());
        QProcess application;
        application.setProcessEnvironment(environment);
        application.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The home screen asks its backend at launch; it must be a loopback address, never the built-in one.
        const QString settingsFile = home.filePath("settings.json");
        foundation::Settings(settingsFile)
            .setString(services::BackendService::baseURLSettingsKey,
                       testsupport::FakeHttpServer::refusedUrl("/parse/").toString());
        application.start(QStringLiteral(MELODRIFT_APPLICATION), {});
        ASSERT_TRUE(application.waitForStarted(20000));
        // The first launch writes its defaults once it is up; the store opens only when first used.
        const QString store = QDir(home.path()).filePath("Documents/Melodrift.sqlite");
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                return foundation::Settings(settingsFile).contains(QStringLiteral("hasRun"))
                       || application.state() == QProcess::NotRunning;
            },
            30000));
        ASSERT_EQ(application.state(), QProcess::Running);
        ASSERT_FALSE(QFile::exists(store));

        ASSERT_EQ(::kill(static_cast<pid_t>(application.processId()), signalNumber), 0);
        ASSERT_TRUE(application.waitForFinished(30000));
        EXPECT_EQ(application.exitStatus(), QProcess::NormalExit) << "not ended by the signal itself";
        EXPECT_EQ(application.exitCode(), 0);
        EXPECT_TRUE(QFile::exists(store)) << "the quit saved the store";
    }
}
