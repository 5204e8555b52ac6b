#include "support/LaunchFixture.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "shell/CoreDataStack.h"

#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "ui/DialogHook.h"

#include <QDir>
#include <QFile>

namespace {

class StoreRecoveryTest : public LaunchFixture {
protected:
    void SetUp() override { ui::DialogHook::instance().clear(); }

    int alertsTitled(const QString &title) const
    {
        int count = 0;
        for (const auto &record : ui::DialogHook::instance().records())
            count += record.kind == ui::DialogHook::Kind::Alert && record.title == title ? 1 : 0;
        return count;
    }
};

TEST_F(StoreRecoveryTest, AfterADamagedStoreWasSetAsideTheLibraryFillsAgainFromTheMusicFolder)
{
    freshInstallation();
    ASSERT_TRUE(QDir().mkpath(musicFolder()));
    const QString song = musicFolder() + "/Back Again.mp3";
    ASSERT_TRUE(testsupport::Mp3Fixture::write(song, {.seconds = 3, .title = "Back", .artist = "Someone", .album = "Again"}));
    QFile damaged(CoreDataStack::storePath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(8192, '\x5a'));
    damaged.close();

    launch();
    store::ManagedObjectContext *context = delegate->managedObjectContext();
    const auto songs = [&] { return context->countForFetchRequest(store::FetchRequest("Song")).value_or(-1); };
    EXPECT_TRUE(testsupport::waitUntil([&] { return songs() == 1; }, 15000)) << songs();
    EXPECT_FALSE(QDir(foundation::Paths::documentsDirectory()).entryList({"Melodrift.sqlite.damaged-*"}).isEmpty());
    EXPECT_EQ(alertsTitled("Library Unavailable"), 0);
}

TEST_F(StoreRecoveryTest, AStoreThatCannotBeMadeAnywhereIsToldOnce)
{
    // A home below a file: no folder and no store can be made there, whoever runs the test.
    const QByteArray home = qgetenv("MELODRIFT_HOME");
    qputenv("MELODRIFT_HOME", "/proc/version/home");
    launch();
    delegate->managedObjectContext();
    const bool told = testsupport::waitUntil([&] { return alertsTitled("Library Unavailable") == 1; });
    delegate->saveContext();
    delegate->managedObjectContext();
    testsupport::waitUntil([] { return false; }, 200); // room for a second alert, were one coming
    const int alerts = alertsTitled("Library Unavailable");
    quit();
    qputenv("MELODRIFT_HOME", home);

    EXPECT_TRUE(told);
    EXPECT_EQ(alerts, 1);
    const auto record = ui::DialogHook::instance().last();
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->message.contains("/proc/version/home/Documents")) << record->message.toStdString();
    EXPECT_EQ(record->buttonTitles, QStringList{"OK"});
}

} // namespace
