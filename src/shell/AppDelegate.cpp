#include "shell/AppDelegate.h"

#include "common/AppServices.h"
#include "common/SettingsKeys.h"
#include "common/SkinSteps.h"
#include "shell/CoreDataStack.h"
#include "shell/FrostedMenuViewController.h"
#include "shell/FrostedNavigationController.h"
#include "shell/MainSegmentedView.h"
#include "shell/PlaceholderViewController.h"
#include "shell/SearchSegmentedController.h"
#include "shell/ServiceDefaults.h"
#include "shell/SettingsViewController.h"

#include "catalogue/AlbumSearchController.h"
#include "catalogue/DownloadManager.h"
#include "catalogue/DownloadQueue.h"
#include "catalogue/MainViewController.h"
#include "catalogue/iPad_MainViewController.h"
#include "catalogue/SearchViewController.h"
#include "catalogue/TopSongsViewController.h"

#include "library/ImportGate.h"
#include "library/LibraryImport.h"
#include "library/LibraryScanner.h"
#include "library/MusicManageViewController.h"
#include "library/lists/AlbumThumbnails.h"
#include "library/lists/LibraryTabBarController.h"
#include "library/MusicPlayerControls.h"
#include "library/TagEditsViewController.h"
#include "library/TagFileWriter.h"
#include "library/model/Song.h"
#include "library/MusicPlayerViewController.h"
#include "library/PlaybackController.h"
#include "library/ScanCoordinator.h"

#include "foundation/Dispatch.h"
#include "foundation/KeyedArchive.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Settings.h"
#include "net/HttpClient.h"
#include "net/ImageLoader.h"
#include "services/Analytics.h"
#include "services/BackendService.h"
#include "services/SkinManager.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Event.h"
#include "ui/NavigationController.h"
#include "ui/SideMenuContainer.h"
#include "ui/Window.h"

#include "store/ManagedObjectContext.h"

#include <QDir>
#include <QPointer>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

AppDelegate *sharedAppDelegate = nullptr;

// Declared in launch order; destroyed in reverse, so the window (and the containers it holds, which
// only borrow the screens) goes before the screens themselves.
struct AppDelegate::Shared {
    // The process's one copy of the settings file, read when the delegate is made; every screen and
    // the skin manager read and write through it, so no write is lost to another copy's.
    foundation::Settings settings{foundation::Paths::settingsFile()};
    // Reads its record of the skin in force when made, so it comes after the settings were read and
    // before anything dresses in the skin.
    services::SkinManager skins{settings, QStringLiteral(":/skins"), QStringLiteral(":/images")};
    // The services the screens are handed, configured at launch before any screen exists.
    services::BackendService backend;
    services::Analytics analytics;
    // Both outlive every screen, so no answer or picture arrives at a screen that is gone.
    net::HttpClient http{settings};
    net::ImageLoader images{http, net::ImageLoader::defaultDiskDirectory(), net::ImageLoader::defaultMemoryLimitBytes};
    // The library's background work. The tag writes and the single imports run on the background
    // queue, which may outlive the delegate: each holds its writer or gate until it ends.
    std::shared_ptr<TagFileWriter> tagWriter = std::make_shared<TagFileWriter>();
    std::shared_ptr<ImportGate> importGate = std::make_shared<ImportGate>();
    // Its scans end before the gate and the writer go; it outlives the store's stack, whose
    // replacement of a damaged store stops them.
    ScanCoordinator scans{*importGate, *tagWriter};
    std::unique_ptr<CoreDataStack> stack;
    // The lists' covers, decoded once for all of them; outlives every list.
    AlbumThumbnails thumbnails;
    // Before every screen that shows or fills it.
    std::unique_ptr<DownloadQueue> downloadQueue;
    std::unique_ptr<PlaybackController> playback;
    std::unique_ptr<ui::ViewController> iPadMainView;
    std::unique_ptr<ui::ViewController> mainView;
    std::unique_ptr<ui::ViewController> searchView;
    std::unique_ptr<ui::ViewController> topSongsView;
    std::unique_ptr<ui::ViewController> mainSegment;
    std::unique_ptr<ui::ViewController> musicManageViewController;
    std::unique_ptr<DownloadManager> downloadManager;
    std::unique_ptr<MusicPlayerViewController> musicPlayerViewController;
    std::unique_ptr<ui::ViewController> albumSearch;
    std::unique_ptr<ui::ViewController> searchSegmented;
    std::unique_ptr<ui::ViewController> settingsView;
    std::unique_ptr<TagEditsViewController> tagEdit;
    std::unique_ptr<ui::ViewController> libraryTab;
    std::unique_ptr<ui::ViewController> secondLibraryTab;
    std::unique_ptr<ui::NavigationController> libraryNav;
    std::unique_ptr<ui::Window> window;
};

// The delegate's services as the screens see them: each answer is the delegate's own.
class AppDelegate::Services final : public AppServices {
public:
    explicit Services(AppDelegate &delegate) : delegate_(delegate) {}

    store::ManagedObjectContext *managedObjectContext() override { return delegate_.managedObjectContext(); }
    void saveContext() override { delegate_.saveContext(); }
    void rescanLibrary() override { delegate_.libraryScanner(); }
    void importFile(const QString &path) override { delegate_.importHandedOverFile(path); }
    MusicPlayerControls *playerControls() const override { return delegate_.playerControls(); }
    PlaybackController *playbackController() const override { return delegate_.playbackController(); }
    MusicPlayerViewController *musicPlayer() const override { return delegate_.musicPlayerViewController(); }
    DownloadQueue *downloadQueue() const override { return delegate_.downloadQueue(); }
    TagEditsViewController *tagEditor() const override { return delegate_.tagEdit(); }
    std::shared_ptr<TagFileWriter> tagFileWriter() const override { return delegate_.shared_->tagWriter; }
    std::unique_ptr<ui::ViewController> makeAlbumLookup() const override { return delegate_.makeAlbumLookup(); }
    const services::BackendService &backendService() const override { return delegate_.shared_->backend; }
    services::Analytics &analytics() const override { return delegate_.shared_->analytics; }
    net::ImageLoader &imageLoader() const override { return delegate_.shared_->images; }
    net::HttpClient &httpClient() const override { return delegate_.shared_->http; }
    foundation::Settings &settings() const override { return delegate_.shared_->settings; }
    services::SkinManager &skins() const override { return delegate_.shared_->skins; }
    AlbumThumbnails &albumThumbnails() const override { return delegate_.shared_->thumbnails; }

private:
    AppDelegate &delegate_;
};

AppDelegate::AppDelegate()
    : services_(std::make_unique<Services>(*this))
    , shared_(std::make_unique<Shared>())
{
}

AppDelegate::AppDelegate(media::NowPlayingService &nowPlaying)
    : services_(std::make_unique<Services>(*this))
    , shared_(std::make_unique<Shared>())
    , nowPlaying_(&nowPlaying)
{
}

AppDelegate::~AppDelegate()
{
    // A scan still running (the delegate goes without the quit) stops while the store it writes
    // and the screens whose lists it fills are all still there.
    shared_->scans.stop();
    if (sharedAppDelegate == this)
        sharedAppDelegate = nullptr;
}

void AppDelegate::registerSharedInstance()
{
    sharedAppDelegate = this;
}

bool AppDelegate::createsHomeAndLibrary() const
{
    return true;
}

std::unique_ptr<FrostedNavigationController> AppDelegate::makeFirstMenuContent()
{
    return std::make_unique<FrostedNavigationController>(shared_->mainSegment.get(), shared_->skins);
}

bool AppDelegate::showsSideMenuAsRoot(const ui::Application &application) const
{
    return application.userInterfaceIdiom() != ui::UserInterfaceIdiom::Pad;
}

MusicPlayerControls *AppDelegate::playerForMenuTint() const
{
    return playerControls();
}

bool AppDelegate::didFinishLaunching(ui::Application &application, const QVariantMap &)
{
    registerSharedInstance();
    shared_->window = std::make_unique<ui::Window>();
    prepareMusicFolder();
    removeTagWriteLeftovers();
    applyFirstLaunchDefaults();
    configureServices();
    createSharedObjects();
    if (showsSideMenuAsRoot(application))
        buildSideMenu();
    else
        shared_->window->setRootViewController(std::make_unique<ui::NavigationController>(shared_->iPadMainView.get()));
    application.beginReceivingRemoteControlEvents();
    skinSystemChrome(application);
    shared_->window->setBackgroundColor(Qt::white);
    shared_->window->makeKeyAndVisible();
    return true;
}

void AppDelegate::prepareMusicFolder()
{
    installDirectoryDefault_ = QStringLiteral("%1/Music").arg(applicationDocumentsDirectory());
    shared_->settings.setValue(settingsKeys::installDirectory, installDirectoryDefault_);
    const QFileInfo folder(installDirectoryDefault_);
    if (folder.isDir())
        return;
    if (folder.exists()) {
        foundation::Log::write(QStringLiteral("The music folder %1 is taken by a file; downloads and scans will fail")
                                   .arg(installDirectoryDefault_));
        return;
    }
    if (!QDir().mkpath(installDirectoryDefault_))
        foundation::Log::write(QStringLiteral("Could not create the music folder %1").arg(installDirectoryDefault_));
}

// A tag write killed half-way leaves a hidden copy as large as its song; listing a large folder
// takes a while, so it is looked for off the main thread.
void AppDelegate::removeTagWriteLeftovers()
{
    foundation::Dispatch::toBackground(
        [writer = shared_->tagWriter, folder = installDirectoryDefault_] { writer->removeLeftovers(folder); });
}

void AppDelegate::applyFirstLaunchDefaults()
{
    if (shared_->settings.value(settingsKeys::hasRun))
        return;
    shared_->skins.switchToTheme(QString::fromLatin1(skin::dark));
    shared_->settings.setValue(settingsKeys::searchAssume, true);
    shared_->settings.setValue(settingsKeys::hasRun, true);
    shared_->settings.synchronize();
}

void AppDelegate::configureServices()
{
    shared_->backend.configureFromSettings(shared_->settings, serviceDefaults::backendApplicationId,
                                           serviceDefaults::backendClientKey, serviceDefaults::backendBaseURL);
    services::Analytics &analytics = shared_->analytics;
    analytics.configureFromSettings(shared_->settings, serviceDefaults::analyticsTrackingId());
    analytics.setTrackUncaughtExceptions(true);
    analytics.setDispatchInterval(1.0);
}

void AppDelegate::createSharedObjects()
{
    Shared &s = *shared_;
    const bool homeAndLibrary = createsHomeAndLibrary();
    // A finished download is recorded as a handed-over file is, so it is in the lists at once; the
    // rescan after it records any other file of the music folder the library lacks.
    s.downloadQueue = std::make_unique<DownloadQueue>(s.settings);
    connect(s.downloadQueue.get(), &DownloadQueue::fileFinished, this, &AppDelegate::importHandedOverFile);
    connect(s.downloadQueue.get(), &DownloadQueue::rescanWanted, this, &AppDelegate::libraryScanner);
    DownloadQueue::prunePartialFiles(s.settings);
    s.playback = std::make_unique<PlaybackController>(s.settings);
    s.playback->setNowPlayingService(nowPlaying_);
    AppServices &services = *services_;
    s.iPadMainView = std::make_unique<iPad_MainViewController>(services);
    if (homeAndLibrary)
        s.mainView = std::make_unique<MainViewController>(services);
    s.searchView = std::make_unique<SearchViewController>(services);
    s.topSongsView = std::make_unique<TopSongsViewController>(services);
    s.mainSegment = std::make_unique<MainSegmentedView>(s.mainView.get(), s.topSongsView.get(), s.skins);
    s.musicManageViewController = std::make_unique<MusicManageViewController>(services);
    s.downloadManager = std::make_unique<DownloadManager>(*s.downloadQueue, s.skins);
    s.musicPlayerViewController = std::make_unique<MusicPlayerViewController>(*s.playback, s.skins);
    s.musicPlayerViewController->setTagEditorFactory([this](Song &song) -> std::unique_ptr<ui::ViewController> {
        auto editor = std::make_unique<TagEditsViewController>(*services_);
        editor->initWithSong(&song);
        return editor;
    });
    s.albumSearch = std::make_unique<AlbumSearchController>(services);
    s.searchSegmented = std::make_unique<SearchSegmentedController>(s.searchView.get(), s.albumSearch.get(), s.skins);
    auto settingsView = std::make_unique<SettingsViewController>(services);
    // A skin change ends the process: nothing may be left half downloaded.
    connect(settingsView.get(), &SettingsViewController::skinRestarting, s.downloadQueue.get(),
            &DownloadQueue::cancelAll);
    s.settingsView = std::move(settingsView);
    s.tagEdit = std::make_unique<TagEditsViewController>(services);
    if (homeAndLibrary) {
        s.libraryTab = std::make_unique<LibraryTabBarController>(services);
        s.secondLibraryTab = std::make_unique<LibraryTabBarController>(services);
        s.libraryNav = std::make_unique<FrostedNavigationController>(s.secondLibraryTab.get(), s.skins);
    }
}

void AppDelegate::buildSideMenu()
{
    auto content = makeFirstMenuContent();
    const Shared &s = *shared_;
    auto menu = std::make_unique<FrostedMenuViewController>(FrostedMenuViewController::Destinations{
        .featured = s.mainSegment.get(),
        .search = s.searchSegmented.get(),
        .downloads = s.downloadManager.get(),
        .library = s.libraryTab.get(),
        .settings = s.settingsView.get(),
    }, s.skins);
    auto container = std::make_unique<ui::SideMenuContainer>(std::move(content), std::move(menu));
    container->setBlurStyle(skin::isCurrent(s.skins, skin::dark) ? ui::SideMenuBlurStyle::Dark
                                                                 : ui::SideMenuBlurStyle::Light);
    container->setDelegate(this);
    shared_->window->setRootViewController(std::move(container));
}

void AppDelegate::skinSystemChrome(ui::Application &application)
{
    if (skin::isCurrent(shared_->skins, skin::dark)) {
        application.setStatusBarStyle(ui::Application::StatusBarStyle::LightContent);
        application.setKeyboardAppearance(ui::Application::KeyboardAppearance::Dark);
    } else {
        application.setStatusBarStyle(ui::Application::StatusBarStyle::Default);
    }
}

bool AppDelegate::openURL(ui::Application &, const QUrl &url, const QString &, const QVariant &)
{
    if (url.isValid() && url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
        importHandedOverFile(url.toLocalFile());
    return true;
}

void AppDelegate::willTerminate(ui::Application &)
{
    // The scan stops first, after saving what it recorded; the next launch's scan carries on.
    shared_->scans.stop();
    saveContext();
    // The last change may still be on its way to the disk.
    shared_->settings.flush();
}

void AppDelegate::remoteControlReceived(const ui::Event &event)
{
    // The commands go to the playback itself, never through the player's screen.
    MusicPlayerControls *player = player_ ? player_ : shared_->playback.get();
    if (player)
        player->remoteControlReceived(event);
}

void AppDelegate::willShowMenuViewController(ui::SideMenuContainer &container, ui::ViewController *)
{
    const MusicPlayerControls *player = playerForMenuTint();
    if (player && player->isPlaying()) {
        const auto tint = foundation::KeyedArchive::unarchiveColor(shared_->settings.value(settingsKeys::myColor));
        container.setBlurTintColor(tint.value_or(QColor()));
        foundation::Log::write(QStringLiteral("sucka"));
    } else {
        container.setBlurTintColor(QColor());
    }
}

ui::Window *AppDelegate::window() const
{
    return shared_->window.get();
}

CoreDataStack &AppDelegate::coreDataStack()
{
    if (!shared_->stack) {
        shared_->stack = std::make_unique<CoreDataStack>();
        // A store found damaged in use is emptied: the scan stops first, and starts afresh after.
        shared_->stack->setBeforeReplacing([&scans = shared_->scans] { scans.stop(); });
        shared_->stack->setOpeningObserver(
            [self = QPointer<AppDelegate>(this)](CoreDataStack::Opening opening, const QString &reason) {
                foundation::Dispatch::toMain([self, opening, reason] {
                    if (self)
                        self->storeOpened(opening, reason);
                });
            });
    }
    return *shared_->stack;
}

void AppDelegate::storeOpened(CoreDataStack::Opening opening, const QString &reason)
{
    switch (opening) {
    case CoreDataStack::Opening::Opened:
        break;
    case CoreDataStack::Opening::Replaced:
        libraryScanner();
        break;
    case CoreDataStack::Opening::Unusable:
        ui::AlertView::show(tr("Library Unavailable"),
                            tr("Melodrift cannot open or create its library in %1 (%2). Until that folder can be "
                               "written to, the library stays empty.")
                                .arg(QFileInfo(CoreDataStack::storePath()).absolutePath(), reason),
                            nullptr, tr("OK"));
        break;
    }
}

store::ManagedObjectContext *AppDelegate::managedObjectContext()
{
    return coreDataStack().managedObjectContext();
}

void AppDelegate::saveContext()
{
    coreDataStack().saveContext();
}

void AppDelegate::libraryScanner()
{
    LibraryScanner(shared_->scans, coreDataStack().newBackgroundContext(), shared_->settings).checkDocumentsAndImport();
}

ScanCoordinator &AppDelegate::scanCoordinator() const
{
    return shared_->scans;
}

void AppDelegate::importHandedOverFile(const QString &path)
{
    // Reading the tags and the cover takes a while: the import runs on the background queue in a
    // context of its own, whose save reaches the lists.
    auto context = std::shared_ptr<store::ManagedObjectContext>(coreDataStack().newBackgroundContext());
    foundation::Dispatch::toBackground([context, path, gate = shared_->importGate] {
        LibraryImport(*context, *gate).preformFileImportWithFile(path);
    });
}

std::unique_ptr<ui::ViewController> AppDelegate::makeAlbumLookup() const
{
    return std::make_unique<AlbumSearchController>(*services_);
}

QString AppDelegate::applicationDocumentsDirectory() const
{
    return foundation::Paths::documentsDirectory();
}

int AppDelegate::preferredStatusBarStyle() const
{
    return static_cast<int>(ui::Application::StatusBarStyle::LightContent);
}

ui::ViewController *AppDelegate::iPadMainView() const { return shared_->iPadMainView.get(); }
ui::ViewController *AppDelegate::mainView() const { return shared_->mainView.get(); }
ui::ViewController *AppDelegate::searchView() const { return shared_->searchView.get(); }
ui::ViewController *AppDelegate::topSongsView() const { return shared_->topSongsView.get(); }
ui::ViewController *AppDelegate::mainSegment() const { return shared_->mainSegment.get(); }
ui::ViewController *AppDelegate::musicManageViewController() const { return shared_->musicManageViewController.get(); }
DownloadManager *AppDelegate::downloadManager() const { return shared_->downloadManager.get(); }
DownloadQueue *AppDelegate::downloadQueue() const { return shared_->downloadQueue.get(); }
ui::ViewController *AppDelegate::albumSearch() const { return shared_->albumSearch.get(); }
ui::ViewController *AppDelegate::searchSegmented() const { return shared_->searchSegmented.get(); }
ui::ViewController *AppDelegate::settingsView() const { return shared_->settingsView.get(); }
TagEditsViewController *AppDelegate::tagEdit() const { return shared_->tagEdit.get(); }
ui::ViewController *AppDelegate::libraryTab() const { return shared_->libraryTab.get(); }
ui::NavigationController *AppDelegate::libraryNav() const { return shared_->libraryNav.get(); }

PlaybackController *AppDelegate::playbackController() const
{
    return shared_->playback.get();
}

MusicPlayerViewController *AppDelegate::musicPlayerViewController() const
{
    return shared_->musicPlayerViewController.get();
}

MusicPlayerControls *AppDelegate::playerControls() const
{
    if (player_)
        return player_;
    return shared_->musicPlayerViewController.get();
}

void AppDelegate::setPlayerControls(MusicPlayerControls *controls)
{
    player_ = controls;
}

AppServices &AppDelegate::services() const
{
    return *services_;
}

QString AppDelegate::installDirectoryDefault() const
{
    return installDirectoryDefault_;
}
