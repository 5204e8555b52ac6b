#include "foundation/Settings.h"
#include "library/TestFiles.h"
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
#include <sys/resource.h>

// The application on a disk with no room left (a file-size limit of the process's own, so that
// every write that grows a file stops short), ended by a signal: the settings file keeps every byte
// it had, the log says once that it could not be written, and nothing is set aside.
TEST(FullDiskLaunchTest, ALaunchThatCannotWriteItsSettingsLeavesTheFileWholeAndSaysSoOnce)
{
    QTemporaryDir home;
    const QString settingsFile = home.filePath("settings.json");
    {
        foundation::Settings settings(settingsFile);
        // The home screen asks its backend at launch; it must be a loopback address that refuses.
        settings.setString(services::BackendService::baseURLSettingsKey,
                           testsupport::FakeHttpServer::refusedUrl("/parse/").toString());
        settings.setBool("hasRun", true);
        settings.setString("theme", "iTunes");
        settings.setString("installDirectory", "/a/folder/of/another/launch/Music");
    }
    const QByteArray before = testfiles::readBytes(settingsFile);
    ASSERT_GT(before.size(), 200);

    QProcessEnvironment environment = testsupport::applicationEnvironment(home.path());
    QProcess application;
    application.setProcessEnvironment(environment);
    application.setChildProcessModifier([] {
        const rlimit room{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &room);
        std::signal(SIGXFSZ, SIG_IGN);
    });
    QByteArray log;
    application.start(QStringLiteral(MELODRIFT_APPLICATION), {});
    ASSERT_TRUE(application.waitForStarted(20000));
    // Every launch writes the music folder's path into the settings.
    const bool told = testsupport::waitUntil(
        [&] {
            log += application.readAllStandardError();
            return log.contains("Could not write settings") || application.state() == QProcess::NotRunning;
        },
        30000);
    ASSERT_TRUE(told);
    ASSERT_EQ(application.state(), QProcess::Running) << log.toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(application.processId()), SIGTERM), 0);
    ASSERT_TRUE(application.waitForFinished(30000));
    log += application.readAllStandardError();

    EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(testfiles::readBytes(settingsFile), before) << "the settings file is whole";
    EXPECT_EQ(log.count("Could not write settings"), 1) << log.toStdString();
    EXPECT_EQ(QDir(home.path()).entryList({"settings.json*", ".settings.json*"}, QDir::Files | QDir::Hidden),
              QStringList{"settings.json"});

    // Once there is room, the next launch reads the settings as they were.
    foundation::Settings after(settingsFile);
    EXPECT_TRUE(after.boolForKey("hasRun"));
    EXPECT_EQ(after.stringForKey("theme"), "iTunes");
}
