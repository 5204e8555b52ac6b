#include "foundation/Settings.h"
#include "services/BackendService.h"
#include "support/ApplicationEnvironment.h"
#include "support/FakeHttpServer.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>

namespace {

// The songs the store records at the path, read beside the application that writes it.
int songsRecordedAt(const QString &store, const QString &path)
{
    sqlite3 *database = nullptr;
    if (sqlite3_open_v2(store.toUtf8().constData(), &database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(database);
        return -1;
    }
    sqlite3_stmt *statement = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(database, "SELECT COUNT(*) FROM \"Song\" WHERE \"songPath\" = ?1", -1, &statement,
                           nullptr)
        == SQLITE_OK) {
        const QByteArray bytes = path.toUtf8();
        sqlite3_bind_text(statement, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return count;
}

} // namespace

// Two launches of the application as processes of their own, in one home, as a user typing them in
// a terminal: the second hands its files to the first and ends, saying on its error output what it
// could not do.
TEST(SecondLaunchTest, ALaunchAskingForThePadWindowWhileThePhoneWindowRunsHandsItsFilesOverAndSaysWhy)
{
    QTemporaryDir home;
    QProcessEnvironment environment = testsupport::applicationEnvironment(home.path());
    const QString settingsFile = home.filePath("settings.json");
    foundation::Settings(settingsFile)
        .setString(services::BackendService::baseURLSettingsKey,
                   testsupport::FakeHttpServer::refusedUrl("/parse/").toString());

    QProcess first;
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    first.start(QStringLiteral(MELODRIFT_APPLICATION), {});
    ASSERT_TRUE(first.waitForStarted(20000));
    // Up once its first launch has written its defaults; it answers later launches from before that.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return foundation::Settings(settingsFile).contains(QStringLiteral("hasRun"))
                   || first.state() == QProcess::NotRunning;
        },
        30000));
    ASSERT_EQ(first.state(), QProcess::Running);

    QTemporaryDir typedIn;
    const QString song = typedIn.filePath("Typed Here.mp3");
    ASSERT_TRUE(testsupport::Mp3Fixture::write(song, {.seconds = 3, .title = QString("Typed Here")}));
    QProcess second;
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(typedIn.path());
    second.start(QStringLiteral(MELODRIFT_APPLICATION), {"--idiom", "pad", "Typed Here.mp3", "Not Here.mp3"});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const QString told = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(told.contains(QString("Melodrift: %1 does not exist; it was not added to the library.")
                                  .arg(typedIn.filePath("Not Here.mp3"))))
        << told.toStdString();
    EXPECT_TRUE(told.contains("already running with its phone window, which was brought to the front; no pad "
                              "window opened"))
        << told.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running) << "the running instance goes on";

    // The file named relative to where the second launch was typed reaches the running library.
    const QString store = QDir(home.path()).filePath("Documents/Melodrift.sqlite");
    EXPECT_TRUE(testsupport::waitUntil([&] { return songsRecordedAt(store, song) == 1; }, 20000));
    ASSERT_EQ(::kill(static_cast<pid_t>(first.processId()), SIGTERM), 0);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0);
}
