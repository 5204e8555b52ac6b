#pragma once

#include "common/AppServices.h"
#include "foundation/Settings.h"
#include "library/TagFileWriter.h"
#include "library/lists/AlbumThumbnails.h"
#include "net/HttpClient.h"
#include "net/ImageLoader.h"
#include "services/Analytics.h"
#include "services/BackendService.h"
#include "services/SkinManager.h"
#include "support/OwnSettings.h"
#include "ui/ViewController.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace testsupport {

// The services of a screen under test without an application: what the test puts in, and the
// rescans and imports the screen asked for.
class FakeAppServices : public AppServices {
public:
    store::ManagedObjectContext *context = nullptr;
    MusicPlayerControls *controls = nullptr;
    PlaybackController *playback = nullptr;
    MusicPlayerViewController *player = nullptr;
    DownloadQueue *downloads = nullptr;
    TagEditsViewController *editor = nullptr;
    std::function<std::unique_ptr<ui::ViewController>()> albumLookup;
    services::BackendService backend;
    // The screen views the screens reported.
    mutable services::Analytics tracker;
    // The settings the screens read and write: a file of these services' own, which the test reads
    // and writes through settings() as well.
    OwnSettings ownSettings;
    foundation::Settings *settingsStore = &ownSettings.settings;
    // The screens' pictures: the application's cache folder, memory of its own.
    mutable net::HttpClient http{*settingsStore};
    mutable net::ImageLoader images{http, net::ImageLoader::defaultDiskDirectory(),
                                    net::ImageLoader::defaultMemoryLimitBytes};
    // The shipped skins, recorded in those settings: the skin the screens dress in, which a test
    // switches through this manager.
    mutable services::SkinManager skinManager{*settingsStore, QStringLiteral(":/skins"), QStringLiteral(":/images")};

    // The lists' row pictures, decoded once for every list of these services.
    mutable AlbumThumbnails thumbnails;

    // The tag writes of the screens, a writer of their own.
    std::shared_ptr<TagFileWriter> tagWriter = std::make_shared<TagFileWriter>();

    int rescans = 0;
    int saves = 0;
    QStringList imported;

    FakeAppServices() = default;
    // Services over settings the test hands, which outlive them.
    explicit FakeAppServices(foundation::Settings &settings) : settingsStore(&settings) {}

    store::ManagedObjectContext *managedObjectContext() override { return context; }
    void saveContext() override { ++saves; }
    void rescanLibrary() override { ++rescans; }
    void importFile(const QString &path) override { imported << path; }
    MusicPlayerControls *playerControls() const override { return controls; }
    PlaybackController *playbackController() const override { return playback; }
    MusicPlayerViewController *musicPlayer() const override { return player; }
    DownloadQueue *downloadQueue() const override { return downloads; }
    TagEditsViewController *tagEditor() const override { return editor; }
    std::shared_ptr<TagFileWriter> tagFileWriter() const override { return tagWriter; }
    std::unique_ptr<ui::ViewController> makeAlbumLookup() const override
    {
        return albumLookup ? albumLookup() : nullptr;
    }
    const services::BackendService &backendService() const override { return backend; }
    services::Analytics &analytics() const override { return tracker; }
    net::ImageLoader &imageLoader() const override { return images; }
    net::HttpClient &httpClient() const override { return http; }
    foundation::Settings &settings() const override { return *settingsStore; }
    services::SkinManager &skins() const override { return skinManager; }
    AlbumThumbnails &albumThumbnails() const override { return thumbnails; }
};

} // namespace testsupport
