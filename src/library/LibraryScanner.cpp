#include "library/LibraryScanner.h"

#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "library/AlbumArtwork.h"
#include "library/ImportGate.h"
#include "library/LibraryImport.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Song.h"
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
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>


using foundation::Log;
using store::ManagedObjectContext;
using store::Predicate;

namespace {

constexpr auto privateQueue = ManagedObjectContext::ConcurrencyType::PrivateQueue;

constexpr qsizetype filesPerSave = LibraryScanner::filesPerSave;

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
        for (store::ManagedObject *object : songs.value_or(std::vector<store::ManagedObject *>{})) {
            if (const auto *song = dynamic_cast<const Song *>(object))
                add(song->objectId(), song->songPath());
        }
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

    // Notes where a song's file is (a new song, or one that moved).
    void add(const store::ObjectId &song, const QString &path)
    {
        const auto [found, isNew] = pathOfSong_.try_emplace(song, path);
        if (!isNew) {
            if (found->second == path)
                return;
            forgetPath(found->second);
            found->second = path;
        }
        ++songsAt_[path];
    }

private:
    void forgetPath(const QString &path)
    {
        if (--songsAt_[path] == 0)
            songsAt_.remove(path);
    }

    void take(const store::ChangeSet &changes)
    {
        for (const store::ObjectId &id : changes.deleted) {
            if (const auto found = pathOfSong_.find(id); found != pathOfSong_.end()) {
                forgetPath(found->second);
                pathOfSong_.erase(found);
            }
        }
        for (const store::ObjectId &id : changes.inserted) {
            if (id.entityIndex() == songEntity_ && !pathOfSong_.contains(id))
                readPath(id);
        }
        // An updated song may have moved to another file.
        for (const store::ObjectId &id : changes.updated) {
            if (id.entityIndex() == songEntity_)
                readPath(id);
        }
    }

    void readPath(const store::ObjectId &id)
    {
        if (const auto *song = dynamic_cast<const Song *>(context_.existingObjectWithId(id)))
            add(id, song->songPath());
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
// Three things overlap: the workers read the tags of the batches ahead and work out the covers,
// colours and blurs of the albums those batches will create; the scan's thread records a batch
// (lookups, inserts and links, each batch in a context of its own); and a saver thread writes the
// previous batch. A batch's context sees only what was written before it began, so a file whose
// artist or album was created, or whose song was recorded, by a batch not yet written waits for
// the next batch: every lookup that decides "new or duplicate" sees every song recorded before it.
class FolderScan {
public:
    FolderScan(std::shared_ptr<store::PersistentStoreCoordinator> coordinator, KnownPaths &known, QThreadPool &workers,
               QThreadPool &saver)
        : coordinator_(std::move(coordinator))
        , known_(known)
        , workers_(workers)
        , saver_(saver)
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
            ImportGate::ScanTurn turn(ImportGate::instance());
            importAll(fresh, turn);
            entries = LibraryScanner::contentPaths();
        }
    }

private:
    using FileTags = LibraryImport::FileTags;
    using AlbumKey = std::pair<QString, QString>; // artist name, album name
    // What tells one song from another: artist, album, title and duration.
    struct SongKey {
        QString artist, album, title, duration;
        bool operator==(const SongKey &) const = default;
        friend size_t qHash(const SongKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.artist, key.album, key.title, key.duration);
        }
    };

    struct Batch {
        std::unique_ptr<ManagedObjectContext> context;
        QList<FileTags> files;
        std::vector<std::pair<Song *, QString>> songs; // with their paths
        QStringList artists;          // created here
        std::vector<AlbumKey> albums; // created here
        QFuture<bool> saved;
    };

    QFuture<FileTags> read(const QStringList &paths)
    {
        return QtConcurrent::mapped(&workers_, paths, &LibraryImport::readFile);
    }

    QFuture<AlbumArtwork::Set> workOutArtwork(const std::optional<QByteArray> &cover)
    {
        return QtConcurrent::run(&workers_, &AlbumArtwork::fromCover, cover);
    }

    // A future holds its results as long as it lives: dropping it frees the covers read.
    static QList<FileTags> takeResults(QFuture<FileTags> &future)
    {
        QList<FileTags> results = future.results();
        future = QFuture<FileTags>();
        return results;
    }

    void importAll(const QStringList &paths, ImportGate::ScanTurn &turn)
    {
        std::vector<QFuture<FileTags>> reads((static_cast<std::size_t>(paths.size()) + filesPerSave - 1) / filesPerSave);
        auto startRead = [&](std::size_t batch) {
            if (batch < reads.size())
                reads[batch] = read(paths.mid(static_cast<qsizetype>(batch) * filesPerSave, filesPerSave));
        };
        startRead(0);
        startRead(1);
        QList<FileTags> files = takeResults(reads[0]);
        startArtwork(files);
        QList<FileTags> waiting;
        for (std::size_t batch = 0; batch < reads.size(); ++batch) {
            startRead(batch + 2);
            QList<FileTags> next;
            if (batch + 1 < reads.size()) {
                next = takeResults(reads[batch + 1]);
                startArtwork(next);
            }
            settleSaves(1);
            if (turn.singlesWaiting()) {
                settleSaves(0);
                turn.letSinglesThrough();
            }
            const QList<FileTags> batchFiles = std::exchange(waiting, {}) + files;
            recordBatch(batchFiles, waiting);
            files = std::move(next);
        }
        while (!waiting.isEmpty()) {
            settleSaves(0);
            const QList<FileTags> last = std::exchange(waiting, {});
            recordBatch(last, waiting);
        }
        settleSaves(0);
    }

    // Starts the artwork of each album that the files will create: the first file of an album
    // that the library does not have brings its cover.
    void startArtwork(const QList<FileTags> &files)
    {
        if (!lookups_)
            lookups_ = std::make_unique<ManagedObjectContext>(coordinator_, privateQueue);
        for (const FileTags &file : files) {
            const AlbumKey key{file.artist, file.album};
            if (file.duration == QLatin1String("0:00") || decided_.contains(key))
                continue;
            decided_.insert(key);
            const auto existing = lookups_->countForFetchRequest(store::FetchRequest(
                QStringLiteral("Album"),
                Predicate::equal("name", file.album) && Predicate::equal("artist.name", file.artist)));
            if (existing.value_or(0) == 0)
                artwork_.insert(key, workOutArtwork(file.cover));
        }
    }

    static void applyArtwork(Album &album, const AlbumArtwork::Set &artwork)
    {
        album.setAlbumArt(artwork.albumArt);
        album.setColors(artwork.colors);
        if (!artwork.blurriedImage.isEmpty())
            album.setBlurriedImage(artwork.blurriedImage);
    }

    static SongKey songKey(const FileTags &file) { return {file.artist, file.album, file.title, file.duration}; }

    // Whether a lookup for the file could miss something that a batch not yet written holds: its
    // artist, its album, or a song that it would duplicate.
    bool dependsOnUnsaved(const FileTags &file) const
    {
        return unsavedArtists_.contains(file.artist) || unsavedAlbums_.contains(AlbumKey{file.artist, file.album})
               || unsavedSongs_.contains(songKey(file));
    }

    // Records the files that do not wait for an unsaved batch and hands the batch to the saver;
    // the others go to `waiting`.
    void recordBatch(const QList<FileTags> &files, QList<FileTags> &waiting)
    {
        Batch batch;
        batch.context = std::make_unique<ManagedObjectContext>(coordinator_, privateQueue);
        LibraryImport import(*batch.context);
        std::vector<std::pair<Album *, AlbumKey>> newAlbums;
        for (const FileTags &file : files) {
            if (dependsOnUnsaved(file)) {
                waiting.append(file);
                continue;
            }
            Log::write(QStringLiteral("Import.............................."));
            const AlbumKey key{file.artist, file.album};
            const auto collectAlbum = [&](Album &album, const std::optional<QByteArray> &cover) {
                if (!artwork_.contains(key)) // the library lost the album since the look-ahead
                    artwork_.insert(key, workOutArtwork(cover));
                newAlbums.emplace_back(&album, key);
            };
            const std::size_t albumsBefore = newAlbums.size();
            Song *song = import.record(file, collectAlbum);
            if (!song)
                continue;
            batch.files.append(file);
            batch.songs.emplace_back(song, file.path);
            if (newAlbums.size() > albumsBefore)
                batch.albums.push_back(key);
            const Artist *artist = song->artist();
            if (artist && artist->isInserted() && !batch.artists.contains(file.artist))
                batch.artists.append(file.artist);
        }
        for (const auto &[album, key] : newAlbums)
            applyArtwork(*album, artwork_.take(key).result());
        if (batch.songs.empty())
            return;
        for (const QString &artist : std::as_const(batch.artists))
            ++unsavedArtists_[artist];
        for (const AlbumKey &key : batch.albums)
            ++unsavedAlbums_[key];
        for (const FileTags &file : std::as_const(batch.files))
            ++unsavedSongs_[songKey(file)];
        ManagedObjectContext *context = batch.context.get();
        batch.saved = QtConcurrent::run(&saver_, [context] { return context->save(); });
        inFlight_.push_back(std::move(batch));
    }

    // Takes in the saves that have ended, waiting until no more than `atMost` remain under way.
    void settleSaves(std::size_t atMost)
    {
        bool failed = false;
        std::vector<QList<FileTags>> retry;
        while (!inFlight_.empty() && (inFlight_.size() > atMost || failed || inFlight_.front().saved.isFinished())) {
            Batch batch = std::move(inFlight_.front());
            inFlight_.pop_front();
            for (const QString &artist : std::as_const(batch.artists)) {
                if (--unsavedArtists_[artist] == 0)
                    unsavedArtists_.remove(artist);
            }
            for (const AlbumKey &key : batch.albums) {
                if (--unsavedAlbums_[key] == 0)
                    unsavedAlbums_.remove(key);
            }
            for (const FileTags &file : std::as_const(batch.files)) {
                if (--unsavedSongs_[songKey(file)] == 0)
                    unsavedSongs_.remove(songKey(file));
            }
            if (batch.saved.result()) {
                for (const auto &[song, path] : batch.songs)
                    known_.add(song->objectId(), path);
            } else {
                // Saves after this one settle first, then its files are recorded one by one.
                failed = true;
                retry.push_back(batch.files);
            }
        }
        for (const QList<FileTags> &files : retry)
            recordOneByOne(files);
    }

    // After a batch's save failed and was rolled back: only a file whose own save fails stays out.
    void recordOneByOne(const QList<FileTags> &files)
    {
        ManagedObjectContext context(coordinator_, privateQueue);
        LibraryImport import(context);
        for (const FileTags &file : files) {
            Song *song = import.record(file, &LibraryImport::setArtwork);
            if (song && import.save())
                known_.add(song->objectId(), file.path);
        }
    }

    std::shared_ptr<store::PersistentStoreCoordinator> coordinator_;
    KnownPaths &known_;
    QThreadPool &workers_;
    QThreadPool &saver_;
    std::unique_ptr<ManagedObjectContext> lookups_;
    QSet<AlbumKey> decided_;
    QHash<AlbumKey, QFuture<AlbumArtwork::Set>> artwork_;
    std::deque<Batch> inFlight_;
    QHash<QString, int> unsavedArtists_;
    QHash<AlbumKey, int> unsavedAlbums_;
    QHash<SongKey, int> unsavedSongs_;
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
        saver_.setMaxThreadCount(1); // saves are written in the order of their batches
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
            FolderScan(coordinator, *known_, workers_, saver_).run();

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
    QThreadPool saver_;
    std::shared_ptr<store::PersistentStoreCoordinator> requested_;
    std::unique_ptr<KnownPaths> known_;
    std::weak_ptr<store::PersistentStoreCoordinator> knownFor_;
    bool running_ = false;
    bool another_ = false;
    int finished_ = 0;
};

} // namespace

namespace {

// A coordinator pointer that keeps the given context, and with it the coordinator, alive: further
// contexts over the same store can be made from it.
std::shared_ptr<store::PersistentStoreCoordinator> coordinatorOf(std::unique_ptr<ManagedObjectContext> context)
{
    if (!context)
        return nullptr;
    const std::shared_ptr<ManagedObjectContext> owner(std::move(context));
    return std::shared_ptr<store::PersistentStoreCoordinator>(owner, owner->persistentStoreCoordinator());
}

} // namespace

LibraryScanner::LibraryScanner(std::unique_ptr<store::ManagedObjectContext> backgroundContext)
    : coordinator_(coordinatorOf(std::move(backgroundContext)))
{
}

void LibraryScanner::checkDocumentsAndImport()
{
    if (coordinator_)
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
