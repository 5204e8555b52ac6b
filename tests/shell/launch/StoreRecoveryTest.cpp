/*
 * Launches the application against a store file that is damaged, or that cannot be made at all,
 * and checks how it recovers. A damaged file is set aside under a name beginning
 * Melodrift.sqlite.damaged-. The library then fills again from the music folder with every song
 * once, the error is logged once, and no Library Unavailable alert appears. Where no store can be
 * made, exactly one such alert is shown. alertsTitled counts alerts recorded by the dialog hook,
 * which SetUp empties so that each test counts only its own.
 */
#include "support/LaunchFixture.h"
#include "support/Mp3Fixture.h"
#include "support/StoreDamage.h"
#include "support/Wait.h"

#include "library/ScanCoordinator.h"
#include "shell/CoreDataStack.h"

#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"
#include "ui/DialogHook.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <memory>


namespace {

class StoreRecoveryTest : public LaunchFixture {
protected:
    void SetUp() override { ui::DialogHook::instance().clear(); }

    int alertsTitled(const QString &title) const
    {
        // Counts only records of kind Alert whose title is exactly equal. Other dialog kinds with
        // the same title are ignored.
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
    // Overwrites the store with 8192 copies of one byte, so the launch meets a file it cannot read
    // as a store.
    QFile damaged(CoreDataStack::storePath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(8192, '\x5a'));
    damaged.close();

    launch();
    store::ManagedObjectContext *context = delegate->managedObjectContext();
    // value_or(-1) turns a failed count into -1. The wait never mistakes that for one song, and
    // the failure message prints it.
    const auto songs = [&] { return context->countForFetchRequest(store::FetchRequest("Song")).value_or(-1); };
    EXPECT_TRUE(testsupport::waitUntil([&] { return songs() == 1; }, 15000)) << songs();
    EXPECT_FALSE(QDir(foundation::Paths::documentsDirectory()).entryList({"Melodrift.sqlite.damaged-*"}).isEmpty());
    EXPECT_EQ(alertsTitled("Library Unavailable"), 0);
}

TEST_F(StoreRecoveryTest, AStoreDamagedPastItsFirstPagesIsSetAsideAndTheLibraryFillsAgainWithEverySongOnce)
{
    constexpr int songs = 60;
    freshInstallation();
    ASSERT_TRUE(QDir().mkpath(musicFolder()));
    for (int i = 0; i < songs; ++i) {
        // Ten songs go to each album. For example, i = 37 gives album 3, artist 1 (album / 2),
        // 2.75 seconds (1.0 + 0.25 × 7) and the file 037.mp3, its number padded to three digits.
        // The 60 songs make six albums by three artists.
        const int album = i / 10;
        ASSERT_TRUE(testsupport::Mp3Fixture::write(
            QStringLiteral("%1/%2.mp3").arg(musicFolder()).arg(i, 3, 10, QChar('0')),
            {.seconds = 1.0 + 0.25 * (i % 10), .title = QStringLiteral("Song %1").arg(i),
             .artist = QStringLiteral("Artist %1").arg(album / 2), .album = QStringLiteral("Album %1").arg(album),
             .coverImage = testsupport::Mp3Fixture::artworkImage(300, static_cast<quint32>(album))}));
    }
    launch();
    const auto count = [&] {
        return delegate->managedObjectContext()->countForFetchRequest(store::FetchRequest("Song")).value_or(-1);
    };
    // Its result is unused. The wait below needs every song counted and the scan coordinator
    // stopped before the store is quit and damaged.
    delegate->libraryScanner();
    ASSERT_TRUE(testsupport::waitUntil([&] { return count() == songs && !delegate->scanCoordinator().isRunning(); }, 60000));
    quit();
    // The damage is done only after quit, so the next launch is the first to meet it.
    testsupport::damageTheMiddleOfStore(CoreDataStack::storePath(), 8);

    const QDir documents(foundation::Paths::documentsDirectory());
    QSet<QString> paths;
    qint64 recorded = -1;
    // Everything logged during the second launch is captured, so its error lines can be counted
    // afterwards.
    const QStringList lines = captureLog([&] {
        launch();
        // The songs are counted once the main context has taken in the emptied store: until then
        // the old store answers, and where the junk spared the songs' own pages it counts them all.
        // (The first use of the library opens the store.)
        auto replaced = std::make_shared<bool>(false);
        // The flag is shared so that the listener, which the context keeps, still has it after
        // this lambda returns. It is set by the change set that reports the store replaced.
        delegate->managedObjectContext()->addChangeListener([replaced](const store::ChangeSet &changes) {
            if (changes.storeReplaced)
                *replaced = true;
        });
        // A fatal assertion here returns from the lambda only. recorded then stays -1, so the
        // check after the lambda fails as well.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                return *replaced && !documents.entryList({"Melodrift.sqlite.damaged-*"}).isEmpty()
                       && count() == songs && !delegate->scanCoordinator().isRunning();
            },
            60000))
            << count();
        recorded = count();
        // Collecting every fetched song's songPath into a set exposes duplicates: 60 rows with one
        // path repeated would give fewer than 60 entries.
        for (store::ManagedObject *song : delegate->managedObjectContext()
                                              ->executeFetchRequest(store::FetchRequest("Song"))
                                              .value_or(std::vector<store::ManagedObject *>{}))
            paths.insert(song->valueForKey("songPath").toString());
    });
    EXPECT_EQ(recorded, songs);
    EXPECT_EQ(paths.size(), songs) << "every song once";
    EXPECT_EQ(lines.filter("Unresolved error").size(), 1) << "said once";
    EXPECT_EQ(lines.filter("Couldn't get object for entity").size(), 0);
    // Counts only set-aside names that end in digits and dashes. A file whose name adds letters
    // after that suffix is left out.
    EXPECT_EQ(documents.entryList({"Melodrift.sqlite.damaged-*"}).filter(QRegularExpression("damaged-[0-9-]+$")).size(), 1);
    // The store that replaced the damaged one passes the coordinator's integrity check.
    EXPECT_TRUE(delegate->coreDataStack().persistentStoreCoordinator()->checkIntegrity({}, nullptr));
    EXPECT_EQ(alertsTitled("Library Unavailable"), 0);
}

TEST_F(StoreRecoveryTest, AStoreThatCannotBeMadeAnywhereIsToldOnce)
{
    // A home below a file: no folder and no store can be made there, whoever runs the test.
    const QByteArray home = qgetenv("MELODRIFT_HOME");
    qputenv("MELODRIFT_HOME", "/proc/version/home");
    launch();
    // The first use of the context opens the store, which cannot be made under this home.
    delegate->managedObjectContext();
    const bool told = testsupport::waitUntil([&] { return alertsTitled("Library Unavailable") == 1; });
    // A save and a second use of the context give the alert two more chances to come again. The
    // count must still be one.
    delegate->saveContext();
    delegate->managedObjectContext();
    testsupport::waitUntil([] { return false; }, 200); // room for a second alert, were one coming
    const int alerts = alertsTitled("Library Unavailable");
    quit();
    qputenv("MELODRIFT_HOME", home);

    EXPECT_TRUE(told);
    EXPECT_EQ(alerts, 1);
    // The last dialog recorded must be the alert, naming the folder that could not be made and
    // offering a single OK button.
    const auto record = ui::DialogHook::instance().last();
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->message.contains("/proc/version/home/Documents")) << record->message.toStdString();
    EXPECT_EQ(record->buttonTitles, QStringList{"OK"});
}

} // namespace
