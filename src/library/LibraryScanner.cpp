#include "library/LibraryScanner.h"

#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "library/AlbumArtwork.h"
#include "library/LibraryImport.h"
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/ManagedObjectModel.h"
#include "store/PersistentStoreCoordinator.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <utility>

using foundation::Log;
using store::ManagedObjectContext;
using store::Predicate;

namespace {

constexpr auto privateQueue = ManagedObjectContext::ConcurrencyType::PrivateQueue;

// Files recorded per save. Small enough that a list shows each song well within half a second of
// its recording, large enough that a save's fixed cost is shared.
constexpr qsizetype filesPerSave = 48;

// The paths of the library's songs, kept from scan to scan: the first scan over a store reads them
// all; later scans only take in what the saves of every context changed since (songs recorded or
// deleted), as heard by a context of its own.
class KnownPaths {
public:
    explicit KnownPaths(std::shared_ptr<store::PersistentStoreCoordinator> coordinator)
        : context_(coordinator, privateQueue)
        , songEntity_(coordinator->managedObjectModel().entityIndex(QStringLiteral("Song")).value_or(-1))
    {
        // Listening starts before the first read, so no save falls between the two.
        context_.addChangeListener([this](const store::ChangeSet &changes) { heard_.push_back(changes); });
        const auto songs = context_.executeFetchRequest(store::FetchRequest(QStringLiteral("Song")));
        for (store::ManagedObject *song : songs.value_or(std::vector<store::ManagedObject *>{}))
            add(song->objectId(), song->valueForKey("songPath").toString());
    }

    // Takes in every save since the last call.
    void update()
    {
        context_.mergePendingChanges();
        std::vector<store::ChangeSet> heard;
        heard.swap(heard_);
        for (const store::ChangeSet &changes : heard)
            take(changes);
    }

    bool contains(const QString &path) const { return songsAt_.contains(path); }

    void add(const store::ObjectId &song, const QString &path)
    {
        if (pathOfSong_.emplace(song, path).second)
            ++songsAt_[path];
    }

private:
    void take(const store::ChangeSet &changes)
    {
        for (const store::ObjectId &id : changes.deleted) {
            if (const auto found = pathOfSong_.find(id); found != pathOfSong_.end()) {
                if (--songsAt_[found->second] == 0)
                    songsAt_.remove(found->second);
                pathOfSong_.erase(found);
            }
        }
        for (const store::ObjectId &id : changes.inserted) {
            if (id.entityIndex() != songEntity_ || pathOfSong_.contains(id))
                continue;
            if (store::ManagedObject *song = context_.existingObjectWithId(id))
                add(id, song->valueForKey("songPath").toString());
        }
    }

    ManagedObjectContext context_;
    int songEntity_;
    std::vector<store::ChangeSet> heard_;
    QHash<QString, int> songsAt_; // how many songs each known path has
    std::unordered_map<store::ObjectId, QString> pathOfSong_;
};

// One scan: lists the folder, leaves out the paths the library knows, records the others in
// batches and lists the folder again until it holds nothing new.
//
// Per batch, the recording (lookups, inserts) and the save run on the scan's thread while the
// workers read the tags of the batches ahead and work out the covers, colours and blurs of the new
// albums of the next batch, so that the artwork is ready when its album is created.
class FolderScan {
public:
    FolderScan(std::shared_ptr<store::PersistentStoreCoordinator> coordinator, KnownPaths &known, QThreadPool &workers)
        : coordinator_(std::move(coordinator))
        , known_(known)
        , workers_(workers)
    {
    }

    void run()
    {
        QStringList entries = LibraryScanner::contentPaths();
        Log::write(QString::number(entries.size()));
        QSet<QString> seen;
        for (;;) {
            known_.update();
            QStringList fresh;
            for (const QString &path : std::as_const(entries)) {
                if (!known_.contains(path) && !seen.contains(path)) {
                    seen.insert(path);
                    fresh.append(path);
                }
            }
            if (fresh.isEmpty())
                return;
            importAll(fresh);
            entries = LibraryScanner::contentPaths();
        }
    }

private:
    using FileTags = LibraryImport::FileTags;
    using AlbumKey = std::pair<QString, QString>; // artist name, album name

    QFuture<FileTags> read(const QStringList &paths)
    {
        return QtConcurrent::mapped(&workers_, paths, &LibraryImport::readFile);
    }

    // A future holds its results as long as it lives: dropping it frees the covers read.
    static QList<FileTags> takeResults(QFuture<FileTags> &future)
    {
        QList<FileTags> results = future.results();
        future = QFuture<FileTags>();
        return results;
    }

    void importAll(const QStringList &paths)
    {
        std::vector<QFuture<FileTags>> reads;
        for (qsizetype start = 0; start < paths.size(); start += filesPerSave)
            reads.push_back(QFuture<FileTags>());
        auto startRead = [&](std::size_t batch) {
            if (batch < reads.size())
                reads[batch] = read(paths.mid(static_cast<qsizetype>(batch) * filesPerSave, filesPerSave));
        };
        startRead(0);
        startRead(1);
        QList<FileTags> files = takeResults(reads[0]);
        startArtwork(files);
        for (std::size_t batch = 0; batch < reads.size(); ++batch) {
            startRead(batch + 2);
            QList<FileTags> next;
            if (batch + 1 < reads.size()) {
                next = takeResults(reads[batch + 1]);
                startArtwork(next);
            }
            recordBatch(files);
            files = std::move(next);
        }
    }

    // Starts the artwork of each album that the files will create: the first file of an album
    // that the library does not have brings its cover.
    void startArtwork(const QList<FileTags> &files)
    {
        ManagedObjectContext context(coordinator_, privateQueue);
        for (const FileTags &file : files) {
            const AlbumKey key{file.artist, file.album};
            if (file.duration == QLatin1String("0:00") || decided_.contains(key))
                continue;
            decided_.insert(key);
            const auto existing = context.countForFetchRequest(store::FetchRequest(
                QStringLiteral("Album"),
                Predicate::equal("name", file.album) && Predicate::equal("artist.name", file.artist)));
            if (existing.value_or(0) == 0)
                artwork_.insert(key, QtConcurrent::run(&workers_, &AlbumArtwork::fromCover, file.cover));
        }
    }

    void applyArtwork(store::ManagedObject &album, const AlbumArtwork::Set &artwork)
    {
        album.setValueForKey(artwork.albumArt, "albumArt");
        album.setValueForKey(artwork.colors, "colors");
        if (!artwork.blurriedImage.isEmpty())
            album.setValueForKey(artwork.blurriedImage, "blurriedImage");
    }

    void recordBatch(const QList<FileTags> &files)
    {
        const std::lock_guard lock(LibraryImport::storeWorkMutex());
        // A context per batch: what a save has written is not held in memory for the rest of the scan.
        ManagedObjectContext context(coordinator_, privateQueue);
        LibraryImport import(context);
        std::vector<std::pair<store::ManagedObject *, AlbumKey>> newAlbums;
        std::vector<std::pair<store::ManagedObject *, QString>> newSongs;
        for (const FileTags &file : files) {
            Log::write(QStringLiteral("Import.............................."));
            const auto collectAlbum = [&](store::ManagedObject &album, const std::optional<QByteArray> &cover) {
                const AlbumKey key{file.artist, file.album};
                if (!artwork_.contains(key)) // the library lost the album since the look-ahead
                    artwork_.insert(key, QtConcurrent::run(&workers_, &AlbumArtwork::fromCover, cover));
                newAlbums.emplace_back(&album, key);
            };
            if (store::ManagedObject *song = import.record(file, collectAlbum))
                newSongs.emplace_back(song, file.path);
        }
        for (const auto &[album, key] : newAlbums)
            applyArtwork(*album, artwork_.take(key).result());

        if (!context.hasChanges())
            return;
        if (!context.save()) {
            // The batch's save failed and was rolled back: record its files one by one, so that
            // only a file whose own save fails is left out.
            newSongs.clear();
            for (const FileTags &file : files) {
                store::ManagedObject *song = import.record(file, &LibraryImport::setArtwork);
                if (song && import.save())
                    newSongs.emplace_back(song, file.path);
            }
        }
        for (const auto &[song, path] : newSongs)
            known_.add(song->objectId(), path);
    }

    std::shared_ptr<store::PersistentStoreCoordinator> coordinator_;
    KnownPaths &known_;
    QThreadPool &workers_;
    QSet<AlbumKey> decided_;
    QHash<AlbumKey, QFuture<AlbumArtwork::Set>> artwork_;
};

// One scan at a time for the whole process. A scan asked for while one runs sets a flag; when the
// running scan ends, one more scan runs for all the requests that came meanwhile.
class ScanCoordinator {
public:
    static ScanCoordinator &instance()
    {
        static ScanCoordinator coordinator;
        return coordinator;
    }

    ~ScanCoordinator()
    {
        // A scan still running at exit refers to this object: let it end first.
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [this] { return !running_; });
    }
    ScanCoordinator(const ScanCoordinator &) = delete;
    ScanCoordinator &operator=(const ScanCoordinator &) = delete;

    void request(std::shared_ptr<store::PersistentStoreCoordinator> coordinator)
    {
        {
            const std::lock_guard lock(mutex_);
            requested_ = std::move(coordinator);
            if (running_) {
                another_ = true;
                return;
            }
            running_ = true;
        }
        foundation::Dispatch::toBackground([this] { runWhileAsked(); });
    }

    int finishedCount() const
    {
        const std::lock_guard lock(mutex_);
        return finished_;
    }

    bool isRunning() const
    {
        const std::lock_guard lock(mutex_);
        return running_;
    }

private:
    ScanCoordinator()
    {
        // The scan's own thread and the main thread keep a core between them.
        workers_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    }

    void runWhileAsked()
    {
        for (;;) {
            std::shared_ptr<store::PersistentStoreCoordinator> coordinator;
            {
                const std::lock_guard lock(mutex_);
                coordinator = requested_;
                another_ = false;
            }
            // Only the scans touch the known paths, one at a time.
            if (!known_ || knownFor_.lock() != coordinator) {
                known_ = std::make_unique<KnownPaths>(coordinator);
                knownFor_ = coordinator;
            }
            FolderScan(coordinator, *known_, workers_).run();

            const std::lock_guard lock(mutex_);
            ++finished_;
            if (!another_) {
                running_ = false;
                ended_.notify_all();
                return;
            }
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable ended_;
    QThreadPool workers_;
    std::shared_ptr<store::PersistentStoreCoordinator> requested_;
    std::unique_ptr<KnownPaths> known_;
    std::weak_ptr<store::PersistentStoreCoordinator> knownFor_;
    bool running_ = false;
    bool another_ = false;
    int finished_ = 0;
};

} // namespace

LibraryScanner::LibraryScanner(std::shared_ptr<store::PersistentStoreCoordinator> coordinator)
    : coordinator_(std::move(coordinator))
{
}

void LibraryScanner::checkDocumentsAndImport()
{
    ScanCoordinator::instance().request(coordinator_);
}

QStringList LibraryScanner::contentPaths()
{
    const QString folder = foundation::Settings::standard().stringForKey(QStringLiteral("installDirectory"));
    QStringList paths;
    if (folder.isEmpty())
        return paths;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        // A link whose target has gone lists but does not exist.
        if (entries.fileInfo().exists())
            paths.append(QStringLiteral("%1/%2").arg(folder, entries.fileName()));
    }
    return paths;
}

int LibraryScanner::finishedScanCount()
{
    return ScanCoordinator::instance().finishedCount();
}

bool LibraryScanner::isScanning()
{
    return ScanCoordinator::instance().isRunning();
}
