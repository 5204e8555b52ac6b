/*
 * Launches the application delegate through LaunchFixture and checks what the launch leaves
 * behind. That covers the first-run defaults and the Dark chrome, and the one settings object
 * shared with the screens and the skin manager. It also covers the backend and analytics
 * configuration, what a later launch keeps or rewrites, and cleanup of the music folder. The
 * remaining tests check the window root chosen by idiom, how remote-control events reach the fake
 * player, the menu tint taken from the playing album's colour, and hand-overs of files that are
 * gone. Most tests call `freshInstallation()` before `launch()` so that the first-launch path
 * runs. The theme tests switch back to Dark before they end.
 */
#include "support/LaunchFixture.h"

#include "shell/FrostedNavigationController.h"
#include "library/TagFileWriter.h"

#include "common/AppServices.h"
#include "common/SettingsKeys.h"
#include "foundation/KeyedArchive.h"
#include "services/Analytics.h"
#include "services/BackendService.h"
#include "services/SkinManager.h"
#include "ui/Event.h"
#include "ui/NavigationController.h"
#include "ui/SideMenuContainer.h"
#include "ui/Window.h"

#include <QScreen>

#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrl>

namespace {

// Adds a shortcut to the launched delegate's skin manager. It is only valid after `launch()` has
// set `delegate`.
class LaunchTest : public LaunchFixture {
protected:
    // The skin manager of the launched delegate, which the screens dress in.
    services::SkinManager &skins() const { return delegate->services().skins(); }
};

TEST_F(LaunchTest, TheFirstLaunchWritesTheDefaultsAndDressesTheChromeDark)
{
    freshInstallation();
    launch();

    EXPECT_TRUE(settings().boolForKey("hasRun"));
    EXPECT_TRUE(settings().boolForKey("searchAssume"));
    // The Dark skin gives light status-bar content, a dark keyboard and a dark menu blur.
    EXPECT_EQ(skins().currentSkinName(), "Dark");
    EXPECT_EQ(settings().stringForKey("installDirectory"), musicFolder());
    EXPECT_EQ(delegate->installDirectoryDefault(), musicFolder());
    EXPECT_TRUE(QFileInfo(musicFolder()).isDir());
    EXPECT_EQ(application->statusBarStyle(), ui::Application::StatusBarStyle::LightContent);
    EXPECT_EQ(application->keyboardAppearance(), ui::Application::KeyboardAppearance::Dark);

    auto *menu = qobject_cast<ui::SideMenuContainer *>(delegate->window()->rootViewController());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->blurStyle(), ui::SideMenuBlurStyle::Dark);
    EXPECT_TRUE(delegate->window()->isVisible());
}

TEST_F(LaunchTest, TheServicesHandTheScreensTheOneCopyOfTheSettingsTheLaunchWrote)
{
    freshInstallation();
    launch();
    // Compared by address: the services must hold the very object the fixture reads, not an equal
    // copy.
    foundation::Settings &handed = delegate->services().settings();
    // Two copies of one file would lose each other's writes: the screens get the process's own,
    // which the skin manager writes through as well.
    EXPECT_EQ(&handed, &settings());
    // A theme switch made through the skin manager must show at once in the shared settings.
    // Switching back to Dark restores the launch default.
    delegate->services().skins().switchToTheme("iTunes");
    EXPECT_EQ(handed.stringForKey(services::SkinManager::currentSkinSettingsKey), "iTunes");
    delegate->services().skins().switchToTheme("Dark");
    EXPECT_EQ(handed.value(settingsKeys::installDirectory), musicFolder());
    EXPECT_TRUE(handed.value(settingsKeys::hasRun));
    EXPECT_TRUE(handed.value(settingsKeys::searchAssume));
}

TEST_F(LaunchTest, TheServicesHandedToTheScreensCarryTheLaunchConfiguration)
{
    freshInstallation();
    {
        // Each delegate has its own: before a launch it is not configured, whatever ran before.
        AppDelegate unlaunched;
        EXPECT_FALSE(unlaunched.services().backendService().isConfigured());
    }

    launch();
    const services::BackendService &configured = delegate->services().backendService();
    // The launch sets fixed backend credentials and takes the base URL from the settings key that
    // the fixture points at.
    EXPECT_EQ(configured.applicationId(), "pQ4mVb7LcR2nXw8KtH5jZs1YdF6gN3uE9aT0oWkB");
    EXPECT_EQ(configured.clientKey(), "Rt8vLq2WmZ5cXn9BkP3sHd7JfG1yTe4UaQ6oVi0N");
    EXPECT_EQ(configured.baseURL(), QUrl(settings().stringForKey(services::BackendService::baseURLSettingsKey)));
    const services::Analytics &analytics = delegate->services().analytics();
    // Analytics gets a fixed tracking id, tracks uncaught exceptions and dispatches every 1.0
    // seconds.
    EXPECT_EQ(analytics.trackingId(), "UA-30582047-2");
    EXPECT_TRUE(analytics.tracksUncaughtExceptions());
    EXPECT_DOUBLE_EQ(analytics.dispatchInterval(), 1.0);
}

TEST_F(LaunchTest, ALaterLaunchKeepsTheUsersChoicesButRewritesTheFolder)
{
    freshInstallation();
    launch();
    // The theme choice is written to the settings before the quit, so the second launch reads it
    // back.
    skins().switchToTheme("iTunes");
    quit();

    // Between launches, one user choice is changed, the stored folder is pointed elsewhere and the
    // real folder is deleted. The launch must keep the first, overwrite the second and recreate
    // the third.
    settings().setBool("searchAssume", false);
    settings().setString("installDirectory", "/somewhere/else/Music");
    ASSERT_TRUE(QDir(musicFolder()).removeRecursively());

    launch();
    EXPECT_FALSE(settings().boolForKey("searchAssume"));
    EXPECT_EQ(skins().currentSkinName(), "iTunes");
    EXPECT_EQ(settings().stringForKey("installDirectory"), musicFolder());
    EXPECT_TRUE(QFileInfo(musicFolder()).isDir()) << "the removed folder is created again";
    // A non-Dark skin gives the default status bar and a light menu blur.
    EXPECT_EQ(application->statusBarStyle(), ui::Application::StatusBarStyle::Default);
    auto *menu = qobject_cast<ui::SideMenuContainer *>(delegate->window()->rootViewController());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->blurStyle(), ui::SideMenuBlurStyle::Light);
    skins().switchToTheme("Dark");
}

TEST_F(LaunchTest, TheLaunchRemovesWhatAKilledTagWriteLeftInTheMusicFolder)
{
    freshInstallation();
    ASSERT_TRUE(QDir().mkpath(musicFolder()));
    // The leftover's name starts with TagFileWriter's staging prefix, while `kept.mp3` is an
    // ordinary song. Only the prefixed file may be removed.
    const QString leftover = musicFolder() + "/" + TagFileWriter::stagingPrefix + "4242-0123456789abcdef.mp3";
    const QString song = musicFolder() + "/kept.mp3";
    for (const QString &path : {leftover, song}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }

    launch();
    // The removal is polled for because it can finish after `launch()` returns.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !QFileInfo::exists(leftover); }));
    EXPECT_TRUE(QFileInfo::exists(song));
}

TEST_F(LaunchTest, AFileInPlaceOfTheMusicFolderIsLogged)
{
    freshInstallation();
    QDir().mkpath(foundation::Paths::documentsDirectory());
    // An empty file takes the music folder's path, so the folder cannot be created there.
    QFile blocker(musicFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QStringList lines = captureLog([&] { launch(); });
    // Exactly one log line names the blocked path, and the launch still completes.
    EXPECT_TRUE(lines.filter(musicFolder()).size() == 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(musicFolder()).isFile()) << "the file is left alone";
    // The blocking file is removed by hand because the launch leaves it in place.
    QFile::remove(musicFolder());
}

TEST_F(LaunchTest, TheIdiomChoosesTheWindowsRoot)
{
    // The phone root is a side menu whose content is a frosted navigation controller holding only
    // the main segment, in a 320 by 568 window.
    launch(ui::UserInterfaceIdiom::Phone);
    auto *menu = qobject_cast<ui::SideMenuContainer *>(delegate->window()->rootViewController());
    ASSERT_NE(menu, nullptr);
    auto *content = qobject_cast<FrostedNavigationController *>(menu->contentViewController());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->viewControllers(), QList<ui::ViewController *>{delegate->mainSegment()});
    EXPECT_EQ(delegate->window()->size(), QSize(320, 568));

    // A second launch in the same test replaces the delegate. The pad root is a plain navigation
    // controller holding the pad main view, with no side menu.
    launch(ui::UserInterfaceIdiom::Pad);
    auto *navigation = qobject_cast<ui::NavigationController *>(delegate->window()->rootViewController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(qobject_cast<ui::SideMenuContainer *>(delegate->window()->rootViewController()), nullptr);
    EXPECT_EQ(navigation->viewControllers(), QList<ui::ViewController *>{delegate->iPadMainView()});
    // The pad window keeps its layout width and opens within the screen's available area.
    ui::Window *window = delegate->window();
    const QRect available = window->screen()->availableGeometry();
    // The frame is polled for because the window manager may place the window after the launch.
    EXPECT_TRUE(testsupport::waitUntil([&] { return available.contains(window->frameGeometry()); }, 5000));
    EXPECT_EQ(window->width(), 768);
    // The height is 1024 unless the screen is too short. For example, an available height of 900
    // with a frame 30 pixels taller than the window gives a height of 870.
    EXPECT_EQ(window->height(), std::min(1024, available.height() - (window->frameGeometry().height() - window->height())));
}

TEST_F(LaunchTest, RemoteControlsReachThePlayer)
{
    launch();
    using Subtype = ui::Event::Subtype;
    const struct {
        Subtype subtype;
        QStringList calls;
    } cases[] = {
        {Subtype::RemoteControlPlay, {"play"}},
        {Subtype::RemoteControlPause, {"pause"}},
        {Subtype::RemoteControlTogglePlayPause, {"playPause"}},
        {Subtype::RemoteControlNextTrack, {"forward"}},
        {Subtype::RemoteControlPreviousTrack, {"backward"}},
        {Subtype::RemoteControlStop, {"stop"}},
        {Subtype::RemoteControlBeginSeekingForward, {}},
    };
    for (const auto &c : cases) {
        // The call list is cleared before each event so that every case sees only its own calls.
        player.calls.clear();
        // Each subtype maps to one player call, and BeginSeekingForward maps to none.
        application->sendRemoteControlEvent({ui::Event::Type::RemoteControl, c.subtype});
        EXPECT_EQ(player.calls, c.calls) << static_cast<int>(c.subtype);
    }
    player.calls.clear();
    // The event has a remote-control subtype but the Motion type, so it is ignored because only
    // the type is checked.
    delegate->remoteControlReceived({ui::Event::Type::Motion, Subtype::RemoteControlPlay});
    EXPECT_TRUE(player.calls.isEmpty()) << "only remote-control events are handled";
}

TEST_F(LaunchTest, TheMenuIsTintedWithThePlayingAlbumsColour)
{
    launch();
    auto *menu = qobject_cast<ui::SideMenuContainer *>(delegate->window()->rootViewController());
    ASSERT_NE(menu, nullptr);
    const QColor albumColor(200, 40, 90);
    // The album colour is stored as a keyed archive under "myColor". The tint is read from it each
    // time the menu is presented.
    settings().setData("myColor", foundation::KeyedArchive::archiveColor(albumColor));

    player.playing = true;
    const QStringList lines = captureLog([&] { menu->presentMenuViewController(); });
    EXPECT_EQ(menu->blurTintColor().rgb(), albumColor.rgb());
    // With a colour and playback both present, presenting the menu also logs this exact line.
    EXPECT_TRUE(lines.contains("sucka"));
    menu->hideMenuViewController();

    // Data that is not an archive leaves the tint invalid rather than keeping the previous colour.
    settings().setData("myColor", "not an archive");
    menu->presentMenuViewController();
    EXPECT_FALSE(menu->blurTintColor().isValid()) << "garbage clears the tint";
    menu->hideMenuViewController();

    settings().setData("myColor", foundation::KeyedArchive::archiveColor(albumColor));
    player.playing = false;
    menu->presentMenuViewController();
    EXPECT_FALSE(menu->blurTintColor().isValid()) << "no tint while nothing plays";
}

TEST_F(LaunchTest, AHandedOverFileThatIsGoneImportsNothingAndIsAnsweredYes)
{
    launch();
    QTemporaryDir elsewhere;
    const QString gone = elsewhere.filePath("Gone.mp3");
    ASSERT_TRUE(testsupport::Mp3Fixture::write(gone, {.seconds = 3, .title = "Gone", .artist = "Nobody", .album = "Lost"}));
    ASSERT_TRUE(QFile::remove(gone));
    // A missing file, a remote URL and an empty URL are all answered true, and none of them adds
    // anything to the library.
    EXPECT_TRUE(application->handOverURL(QUrl::fromLocalFile(gone)));
    EXPECT_TRUE(application->handOverURL(QUrl("https://example.invalid/song.mp3")));
    EXPECT_TRUE(application->handOverURL(QUrl()));

    // A file handed over after them is recorded; once every hand-over has been dealt with, it is
    // the only thing in the library.
    const QString present = elsewhere.filePath("Present.mp3");
    ASSERT_TRUE(testsupport::Mp3Fixture::write(present, {.seconds = 4, .title = "Present", .artist = "Someone", .album = "Here"}));
    EXPECT_TRUE(application->handOverURL(QUrl::fromLocalFile(present)));
    store::ManagedObjectContext &context = *delegate->managedObjectContext();
    auto count = [&](const char *entity) {
        // A failed count reads as -1, so it can never match an expected count.
        return context.countForFetchRequest(store::FetchRequest(entity)).value_or(-1);
    };
    // The song count is polled first, and then the global thread pool is drained. That way the
    // Artist and Album saves, which may end after the Song row appears, are counted exactly once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return count("Song") == 1; }, 10000));
    // Counts read the store file itself, so they hold every save that has ended.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    EXPECT_EQ(count("Song"), 1);
    EXPECT_EQ(count("Artist"), 1);
    EXPECT_EQ(count("Album"), 1);
}

} // namespace
