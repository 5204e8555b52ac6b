/*
 * Checks what the desktop's media controls read and do while the application runs on a private
 * session bus, using playerctl as a child process and a second bus connection that records
 * signals. SetUp launches the application, swaps in the fake file players, links the remote
 * controls and starts the service; each test then hands over songs with handOffSongs and queries
 * the player through playerctl. Because the service answers from this thread, every playerctl call
 * spins the event loop until the process ends. TearDown terminates the application while its
 * delegate still exists, then drops the delegate and the application.
 */
#include "FakeAudioPlayer.h"
#include "library/LibraryStore.h"
#include "support/Mp3Fixture.h"
#include "support/PrivateSessionBus.h"
#include "support/Wait.h"

#include "library/MusicPlayerViewController.h"
#include "library/NowPlayingPublisher.h"
#include "library/model/Album.h"
#include "library/model/Song.h"
#include "shell/AppDelegate.h"
#include "shell/ApplicationMain.h"

#include "foundation/KeyedArchive.h"
#include "graphics/ImageData.h"
#include "media/AudioPlayer.h"
#include "media/NowPlayingService.h"
#include "ui/Application.h"
#include "ui/SideMenuContainer.h"
#include "ui/Window.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Records the player's Seeked and PropertiesChanged signals as a desktop program sees them.
class BusSignalRecorder : public QObject {
    Q_OBJECT
public:
    // Positions in microseconds, in arrival order: a seek to 20 seconds arrives as 20'000'000.
    QList<qlonglong> seeks;
    // Keys of every PropertiesChanged payload, duplicates kept; the test only checks whether a key
    // appears.
    QStringList changedProperties;

public slots:
    void seeked(qlonglong position) { seeks << position; }
    // The interface name and the invalidated list are ignored.
    void propertiesChanged(const QString &, const QVariantMap &changed, const QStringList &)
    {
        changedProperties << changed.keys();
    }
};

namespace {

// The application as launched, with its own player (over file players whose clock the test keeps),
// its media controls on a private session bus, driven and read by playerctl as the desktop would.
class MusicPlayerDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty address means the private daemon never started; the ASSERT stops this test
        // before anything touches the bus.
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        application = std::make_unique<ui::Application>();
        delegate = std::make_unique<AppDelegate>(service);
        application->setDelegate(delegate.get());
        ASSERT_TRUE(application->launch());
        // The view controller is only asked for after launch; a null one fails the test here.
        player = delegate->musicPlayerViewController();
        ASSERT_NE(player, nullptr);
        // The desktop's side is under test here; real decoding has a test of its own.
        player->setAudioPlayerFactory(players.factory());
        // Desktop commands reach the player through the application and its delegate, which the
        // pause check later relies on.
        connectRemoteControls(service, *application);
        ASSERT_TRUE(service.start());
    }

    void TearDown() override
    {
        application->terminate();
        delegate.reset();
        application.reset();
    }

    // Two songs of one album whose first colour is given.
    void handOffSongs(const QColor &albumColor)
    {
        // Records are inserted into the fixture store's context and saved once, before the
        // hand-off reads them.
        auto *album = store.context->insertNewObject<Album>("Album");
        album->setName("Quiet Album");
        album->setColors(foundation::KeyedArchive::archiveColors({albumColor, Qt::white}));
        // A solid 48-pixel cover, so any pixel, such as (10, 10), reads albumColor.
        album->setAlbumArt(graphics::ImageData::png(testsupport::Mp3Fixture::solidImage(48, albumColor)));
        for (const QString name : {"One", "Two"}) {
            const QString path = dir.filePath(name + ".mp3");
            ASSERT_TRUE(testsupport::Mp3Fixture::write(path, {1.0}));
            auto *song = store.context->insertNewObject<Song>("Song");
            song->setName("Song " + name);
            song->setSongPath(path);
            song->setAlbum(album);
            paths << path;
            songs.push_back(song);
        }
        ASSERT_TRUE(store.context->save());
        // Both songs start at index 0, so "Song One" plays first.
        player->initWithArray(paths, songs, 0);
    }

    // Runs playerctl against this application's player; answers what it printed.
    QString playerctl(const QStringList &arguments)
    {
        QProcess process;
        // --player=melodrift limits playerctl to this application's bus name.
        process.start(QStringLiteral("playerctl"), QStringList{"--player=melodrift"} + arguments);
        EXPECT_TRUE(process.waitForStarted(5000));
        // The service answers from this thread's event loop while playerctl waits.
        EXPECT_TRUE(testsupport::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // Declared first so it is destroyed last, after the service and the application that use the
    // bus.
    PrivateSessionBus bus;
    testfiles::LibraryStore store;
    QTemporaryDir dir;
    QStringList paths;
    std::vector<Song *> songs;
    media::NowPlayingService service;
    // Declared before the application, so it outlives the players, whose factory lambda captures
    // this object.
    testplayer::FakeAudioPlayers players;
    std::unique_ptr<ui::Application> application;
    std::unique_ptr<AppDelegate> delegate;
    MusicPlayerViewController *player = nullptr;
};

TEST_F(MusicPlayerDesktopTest, TheDesktopReadsAndDrivesThePlayingSong)
{
    if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty())
        GTEST_SKIP() << "playerctl is not installed (scripts/install-deps installs it)";
    // Before any hand-off the service reports Stopped.
    EXPECT_EQ(playerctl({"status"}), "Stopped");
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("desktop-test-client"));
    BusSignalRecorder recorder;
    // An empty service name matches the signal from any sender.
    ASSERT_TRUE(client.connect(QString(), media::NowPlayingService::objectPath,
                               media::NowPlayingService::playerInterface, QStringLiteral("Seeked"), &recorder,
                               SLOT(seeked(qlonglong))));
    ASSERT_TRUE(client.connect(QString(), media::NowPlayingService::objectPath,
                               QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                               &recorder, SLOT(propertiesChanged(QString, QVariantMap, QStringList))));

    handOffSongs(QColor(20, 60, 120));
    EXPECT_EQ(playerctl({"status"}), "Playing");
    // mpris:length is in microseconds: the default fake duration of 200 s gives "200000000".
    const QString length = QString::number(qRound64(player->audioPlayer()->duration() * 1e6));
    EXPECT_EQ(playerctl({"metadata", "--format", "{{title}}|{{album}}|{{mpris:length}}"}),
              "Song One|Quiet Album|" + length);
    EXPECT_EQ(playerctl({"metadata", "--format", "{{mpris:trackid}}"}).isEmpty(), false);
    // The cover reaches the desktop as a file once the background work has written it.
    player->publisher().waitForWrites();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !service.artworkPath().isEmpty(); }));
    const QUrl artUrl(playerctl({"metadata", "mpris:artUrl"}));
    ASSERT_TRUE(artUrl.isLocalFile()) << artUrl.toString().toStdString();
    EXPECT_EQ(QImage(artUrl.toLocalFile()).pixelColor(10, 10), QColor(20, 60, 120));

    // playerctl may end before the player has taken its command: the checks wait for it.
    playerctl({"pause"});
    EXPECT_TRUE(testsupport::waitUntil([&] { return !player->isPlaying(); }))
        << "the command reached the player through the delegate";
    EXPECT_EQ(playerctl({"status"}), "Paused");
    const double pausedAt = playerctl({"position"}).toDouble();
    // The fake clock never moved, so the pause stands at 0.
    EXPECT_DOUBLE_EQ(pausedAt, 0.0);

    player->seekTimeValueChange(20);
    EXPECT_EQ(playerctl({"status"}), "Playing") << "a seek resumes";
    EXPECT_NEAR(playerctl({"position"}).toDouble(), 20.0, 2.0);
    // advanceTo moves the clock without emitting positionChanged; the Seeked signal must still
    // report at least 20 s.
    players.last()->advanceTo(20);
    // Bus signals arrive asynchronously, so the recorder is polled.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.seeks.isEmpty() && recorder.seeks.last() >= 20'000'000; }));

    playerctl({"next"});
    EXPECT_TRUE(testsupport::waitUntil([&] { return player->currentSong() == 1; }));
    EXPECT_EQ(playerctl({"metadata", "title"}), "Song Two");
    playerctl({"play-pause"});
    EXPECT_TRUE(testsupport::waitUntil([&] { return !player->isPlaying(); }));
    // Previous, issued while paused, lands on index 0 and plays again.
    playerctl({"previous"});
    EXPECT_TRUE(testsupport::waitUntil([&] { return player->currentSong() == 0; }));
    EXPECT_TRUE(player->isPlaying());
    // The recorder has collected signals since the connection, so these keys may come from any
    // step above.
    EXPECT_TRUE(recorder.changedProperties.contains("PlaybackStatus"));
    EXPECT_TRUE(recorder.changedProperties.contains("Metadata"));
    EXPECT_TRUE(recorder.changedProperties.contains("CanGoNext"));
    // Releases the named connection so the name does not remain registered in the process.
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop-test-client"));
}

TEST_F(MusicPlayerDesktopTest, TheMenuTakesThePlayingAlbumsColourOnlyWhileItPlays)
{
    // The root must be a SideMenuContainer; otherwise the cast yields null and the test stops.
    auto *menu = qobject_cast<ui::SideMenuContainer *>(delegate->window()->rootViewController());
    ASSERT_NE(menu, nullptr);
    const QColor albumColor(150, 30, 60);
    handOffSongs(albumColor);
    // The album colour is stored by background writes, so they must finish before the menu reads
    // it.
    player->publisher().waitForWrites();
    menu->presentMenuViewController();
    // Comparing rgb() ignores alpha, which the tint may change.
    EXPECT_EQ(menu->blurTintColor().rgb(), albumColor.rgb());
    menu->hideMenuViewController();
    player->pause();
    menu->presentMenuViewController();
    // Once paused, the menu takes no tint, shown as an invalid colour.
    EXPECT_FALSE(menu->blurTintColor().isValid());
}

} // namespace

#include "MusicPlayerDesktopTest.moc"
