#pragma once

#include <QString>

#include <memory>

class AlbumThumbnails;
class DownloadQueue;
class MusicPlayerControls;
class MusicPlayerViewController;
class PlaybackController;
class TagEditsViewController;
class TagFileWriter;
namespace foundation {
class Settings;
}
namespace net {
class HttpClient;
class ImageLoader;
} // namespace net
namespace services {
class Analytics;
class BackendService;
class SkinManager;
} // namespace services
namespace store {
class ManagedObjectContext;
}
namespace ui {
class ViewController;
}

// The application's services as its screens use them: the library store with its rescan and
// import, the playback and the shared player, the downloads and the shared tag editor. The application
// delegate builds one at launch and hands it by constructor to each screen that needs it; a
// screen made by another screen gets it from its maker. Main thread only; everything it answers
// outlives the screens.
class AppServices {
public:
    virtual ~AppServices() = default;

    // The store's main-thread context, opened on first use.
    virtual store::ManagedObjectContext *managedObjectContext() = 0;
    virtual void saveContext() = 0;
    // Starts one background rescan of the music folder and returns at once.
    virtual void rescanLibrary() = 0;
    // Records one audio file where it lies, in the background.
    virtual void importFile(const QString &path) = 0;
    // What the lists hand their queues to and ask whether music plays: the shared player, unless
    // other controls were put in its place. Null before the launch made the player.
    virtual MusicPlayerControls *playerControls() const = 0;
    // The playback of the whole application; null before the launch made it.
    virtual PlaybackController *playbackController() const = 0;
    // The one shared player screen; null before the launch made it.
    virtual MusicPlayerViewController *musicPlayer() const = 0;
    // The downloads of the process, which the download lists show and the searches fill; null
    // before the launch made them.
    virtual DownloadQueue *downloadQueue() const = 0;
    // The one shared tag editor, set up with initWithSong before it is shown.
    virtual TagEditsViewController *tagEditor() const = 0;
    // The application's tag writer, whose writes take turns and whose copies under way the scans
    // and the listings of the music folder spare. A write holds it until it ends, which may be after
    // the screens have gone.
    virtual std::shared_ptr<TagFileWriter> tagFileWriter() const = 0;
    // A new album search in its tag-lookup mode, for the tag editor's "Set tags by Search"; none
    // while the catalogue has no album search.
    virtual std::unique_ptr<ui::ViewController> makeAlbumLookup() const = 0;
    // The backend service the home screens read their featured albums from, configured at launch.
    virtual const services::BackendService &backendService() const = 0;
    // The usage analytics the screens report their views to, configured at launch.
    virtual services::Analytics &analytics() const = 0;
    // The one image loader of the application, whose memory and disk caches every screen shares.
    virtual net::ImageLoader &imageLoader() const = 0;
    // The HTTP client of the main thread, which the catalogue's and the backend's requests go through.
    virtual net::HttpClient &httpClient() const = 0;
    // The settings of the process: its one in-memory copy of the settings file, which every screen
    // reads and writes through, so no write of one is lost to another's.
    virtual foundation::Settings &settings() const = 0;
    // The skin manager of the process, over those settings: the skin every screen dresses in, and
    // the one a switch records.
    virtual services::SkinManager &skins() const = 0;
    // The album covers' row pictures, decoded once for every list that shows them.
    virtual AlbumThumbnails &albumThumbnails() const = 0;
};
