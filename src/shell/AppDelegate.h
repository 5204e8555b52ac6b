#pragma once

#include "shell/CoreDataStack.h"
#include "ui/ApplicationDelegate.h"
#include "ui/SideMenuContainerDelegate.h"

#include <QObject>
#include <QString>

#include <memory>

class AppServices;
class DownloadManager;
class DownloadQueue;
class FrostedNavigationController;
class MusicPlayerControls;
class MusicPlayerViewController;
class PlaybackController;
class ScanCoordinator;
class SettingsViewController;
class TagEditsViewController;

namespace ui {
class NavigationController;
class ViewController;
class Window;
} // namespace ui
namespace store {
class ManagedObjectContext;
}
namespace media {
class NowPlayingService;
}

// The application delegate: creates and owns the shared screens and objects for the life of the
// process, the store, and the handling of remote controls and handed-over files.
class AppDelegate : public QObject, public ui::ApplicationDelegate, public ui::SideMenuContainerDelegate {
    Q_OBJECT
public:
    // Without the desktop's media controls: the playback publishes to none.
    AppDelegate();
    // The playback made at launch publishes what it plays to the process's one service of the
    // desktop's media controls, which outlives the delegate.
    explicit AppDelegate(media::NowPlayingService &nowPlaying);
    ~AppDelegate() override;

    bool didFinishLaunching(ui::Application &application, const QVariantMap &launchOptions) override;
    bool openURL(ui::Application &application, const QUrl &url, const QString &sourceApplication,
                 const QVariant &annotation) override;
    void willTerminate(ui::Application &application) override;
    void remoteControlReceived(const ui::Event &event) override;
    void willShowMenuViewController(ui::SideMenuContainer &container, ui::ViewController *menu) override;

    ui::Window *window() const;

    // The store, opened on first use.
    store::ManagedObjectContext *managedObjectContext();
    void saveContext();
    CoreDataStack &coreDataStack();
    QString applicationDocumentsDirectory() const;
    // Starts one background rescan of the music folder and returns at once.
    void libraryScanner();
    // The library's scans, which libraryScanner starts and the quit stops; lives as long as the
    // delegate, and stops a scan still running when it goes.
    ScanCoordinator &scanCoordinator() const;
    int preferredStatusBarStyle() const;
    // Records one audio file where it lies, in the background.
    void importHandedOverFile(const QString &path);
    // After the store was replaced the library fills again from the music folder; a store that
    // cannot be used at all is told to the user, once.
    void storeOpened(CoreDataStack::Opening opening, const QString &reason);
    // A new album search in its tag-lookup mode, for the tag editor's "Set tags by Search"; none
    // while the catalogue has no album search.
    std::unique_ptr<ui::ViewController> makeAlbumLookup() const;

    // The shared screens.
    ui::ViewController *iPadMainView() const;
    ui::ViewController *mainView() const;
    ui::ViewController *searchView() const;
    ui::ViewController *topSongsView() const;
    ui::ViewController *mainSegment() const;
    ui::ViewController *musicManageViewController() const;
    DownloadManager *downloadManager() const;
    // The downloads of the process, which the download lists show and the search screens fill.
    DownloadQueue *downloadQueue() const;
    ui::ViewController *albumSearch() const;
    ui::ViewController *searchSegmented() const;
    ui::ViewController *settingsView() const;
    // The shared tag editor, set up with initWithSong before it is shown.
    TagEditsViewController *tagEdit() const;
    ui::ViewController *libraryTab() const;
    ui::NavigationController *libraryNav() const;

    // The playback of the whole application, made at launch (null before): the player's screen, the
    // pad's mini player and the remote controls are handed it.
    PlaybackController *playbackController() const;
    // The one shared player screen, made at launch (null before). Lists hand it their queues and
    // present it; see MusicPlayerViewController.h.
    MusicPlayerViewController *musicPlayerViewController() const;
    // What the remote controls and the menu tint act on: the shared player, unless other controls
    // were put in its place (tests).
    MusicPlayerControls *playerControls() const;
    void setPlayerControls(MusicPlayerControls *controls);

    QString installDirectoryDefault() const;

    // What the screens use of the application, handed to each by constructor; lives as long as the
    // delegate.
    AppServices &services() const;

protected:
    // Where the pad shell differs from this delegate.
    virtual void registerSharedInstance();
    // Whether the launch creates the home screen and the library screens.
    virtual bool createsHomeAndLibrary() const;
    // The root of the side menu's first content.
    virtual std::unique_ptr<FrostedNavigationController> makeFirstMenuContent();
    virtual bool showsSideMenuAsRoot(const ui::Application &application) const;
    virtual MusicPlayerControls *playerForMenuTint() const;

private:
    void prepareMusicFolder();
    void removeTagWriteLeftovers();
    void applyFirstLaunchDefaults();
    void configureServices();
    void createSharedObjects();
    void buildSideMenu();
    void skinSystemChrome(ui::Application &application);

    struct Shared;
    class Services;
    // Before the shared objects, so it outlives every screen that was handed it.
    std::unique_ptr<Services> services_;
    std::unique_ptr<Shared> shared_;
    MusicPlayerControls *player_ = nullptr;
    media::NowPlayingService *nowPlaying_ = nullptr;
    QString installDirectoryDefault_;
};

// The process-wide pointer to the application delegate, set first at launch.
extern AppDelegate *sharedAppDelegate;
