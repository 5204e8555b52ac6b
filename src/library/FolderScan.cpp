#include "library/FolderScan.h"

#include "foundation/Log.h"
#include "library/KnownPaths.h"
#include "library/LibraryScanner.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Song.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"

#include <QThreadPool>
#include <QtConcurrent>

using foundation::Log;
using store::ManagedObjectContext;
using store::Predicate;

namespace {
constexpr auto privateQueue = ManagedObjectContext::ConcurrencyType::PrivateQueue;
constexpr qsizetype filesPerSave = LibraryScanner::filesPerSave;

QString theRestWaits()
{
    return QStringLiteral("The scan stops; the next scan records the rest.");
}

QString unreadableStoreLine()
{
    return QStringLiteral("The library could not be read. ") + theRestWaits();
}
} // namespace

FolderScan::FolderScan(std::shared_ptr<store::PersistentStoreCoordinator> coordinator, QString folder,
                       KnownPaths &known, QThreadPool &workers, QThreadPool &saver, ImportGate &gate,
                       const TagFileWriter &tagWriter, std::stop_token stop, BatchHook afterBatch)
    : coordinator_(std::move(coordinator))
    , folder_(std::move(folder))
    , known_(known)
    , workers_(workers)
    , saver_(saver)
    , gate_(gate)
    , tagWriter_(tagWriter)
    , stop_(std::move(stop))
    , afterBatch_(std::move(afterBatch))
{
}

FolderScan::~FolderScan() = default;

bool FolderScan::run()
{
    QStringList entries = LibraryScanner::contentPaths(folder_, tagWriter_);
    Log::write(QString::number(entries.size()));
    QSet<QString> seen;
    while (!stopping()) {
        known_.update();
        QStringList fresh;
        for (const QString &path : std::as_const(entries)) {
            if (!known_.contains(path) && !seen.contains(path)) {
                seen.insert(path);
                fresh.append(path);
            }
        }
        if (fresh.isEmpty())
            return true;
        ImportGate::ScanTurn turn(gate_);
        importAll(fresh, turn);
        if (stopping())
            break;
        entries = LibraryScanner::contentPaths(folder_, tagWriter_);
    }
    return false;
}

QFuture<FolderScan::FileTags> FolderScan::read(const QStringList &paths)
{
    // Once the scan is asked to stop, the files not read yet are left alone.
    return QtConcurrent::mapped(&workers_, paths, [stop = stop_](const QString &path) {
        return stop.stop_requested() ? FileTags{.path = path} : LibraryImport::readFile(path);
    });
}

QFuture<AlbumArtwork::Set> FolderScan::workOutArtwork(const std::optional<QByteArray> &cover)
{
    return QtConcurrent::run(&workers_, [stop = stop_, cover] {
        return stop.stop_requested() ? AlbumArtwork::Set{} : AlbumArtwork::fromCover(cover);
    });
}

// A future holds its results as long as it lives: dropping it frees the covers read.
QList<FolderScan::FileTags> FolderScan::takeResults(QFuture<FileTags> &future)
{
    QList<FileTags> results = future.results();
    future = QFuture<FileTags>();
    return results;
}

void FolderScan::importAll(const QStringList &paths, ImportGate::ScanTurn &turn)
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
    for (std::size_t batch = 0; batch < reads.size() && !stopping(); ++batch) {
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
    while (!waiting.isEmpty() && !stopping()) {
        settleSaves(0);
        const QList<FileTags> last = std::exchange(waiting, {});
        recordBatch(last, waiting);
    }
    for (QFuture<FileTags> &future : reads)
        future.cancel();
    settleSaves(0);
}

// Starts the artwork of each album that the files will create: the first file of an album that the
// library does not have brings its cover.
void FolderScan::startArtwork(const QList<FileTags> &files)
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

void FolderScan::applyArtwork(Album &album, const AlbumArtwork::Set &artwork)
{
    album.setAlbumArt(artwork.albumArt);
    album.setColors(artwork.colors);
    if (!artwork.blurriedImage.isEmpty())
        album.setBlurriedImage(artwork.blurriedImage);
}

// Whether a lookup for the file could miss something that a batch not yet written holds: its
// artist, its album, or a song that it would duplicate.
bool FolderScan::dependsOnUnsaved(const FileTags &file) const
{
    return unsavedArtists_.contains(file.artist) || unsavedAlbums_.contains(AlbumKey{file.artist, file.album})
           || unsavedSongs_.contains(songKey(file));
}

// Records the files that do not wait for an unsaved batch and hands the batch to the saver; the
// others go to `waiting`. A stop request drops the batch.
void FolderScan::recordBatch(const QList<FileTags> &files, QList<FileTags> &waiting)
{
    Batch batch;
    batch.context = std::make_unique<ManagedObjectContext>(coordinator_, privateQueue);
    LibraryImport import(*batch.context, gate_);
    std::vector<std::pair<Album *, AlbumKey>> newAlbums;
    for (const FileTags &file : files) {
        if (stopping())
            return;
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
        if (import.lookupFailed()) {
            // What this batch decided may rest on answers the store can no longer stand by.
            halt(unreadableStoreLine());
            return;
        }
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
    // One batch creates each album once, but its artwork is taken once per key all the same.
    QHash<AlbumKey, AlbumArtwork::Set> taken;
    for (const auto &[album, key] : newAlbums) {
        auto set = taken.find(key);
        if (set == taken.end())
            set = taken.insert(key, artwork_.take(key).result());
        applyArtwork(*album, *set);
    }
    if (batch.songs.empty() || stopping())
        return;
    for (const QString &artist : std::as_const(batch.artists))
        ++unsavedArtists_[artist];
    for (const AlbumKey &key : batch.albums)
        ++unsavedAlbums_[key];
    for (const FileTags &file : std::as_const(batch.files))
        ++unsavedSongs_[songKey(file)];
    ManagedObjectContext *context = batch.context.get();
    batch.saved = QtConcurrent::run(&saver_, [context] {
        store::Error error;
        context->save(&error);
        return error;
    });
    inFlight_.push_back(std::move(batch));
    if (afterBatch_)
        afterBatch_();
}

// Takes in the saves that have ended, waiting until no more than `atMost` remain under way.
void FolderScan::settleSaves(std::size_t atMost)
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
        const store::Error error = batch.saved.result();
        if (error.isNull()) {
            for (const auto &[song, path] : batch.songs)
                known_.add(song->objectId(), path);
        } else if (error.isRefusedChange()) {
            // Saves after this one settle first, then its files are recorded one by one.
            failed = true;
            retry.push_back(batch.files);
        } else if (!halted_) {
            halt(LibraryImport::saveFailureLine(error) + QLatin1Char(' ') + theRestWaits());
        }
    }
    for (const QList<FileTags> &files : retry)
        recordOneByOne(files);
}

// The store failed as a whole: the scan records and saves nothing more, and says so once.
void FolderScan::halt(const QString &why)
{
    if (halted_)
        return;
    halted_ = true;
    Log::write(why);
}

// After a batch's save failed and was rolled back: only a file whose own save fails stays out.
void FolderScan::recordOneByOne(const QList<FileTags> &files)
{
    ManagedObjectContext context(coordinator_, privateQueue);
    LibraryImport import(context, gate_);
    for (const FileTags &file : files) {
        if (stopping())
            return;
        Song *song = import.record(file, &LibraryImport::setArtwork);
        if (import.lookupFailed()) {
            halt(unreadableStoreLine());
            return;
        }
        store::Error failure;
        if (song && import.save(&failure))
            known_.add(song->objectId(), file.path);
        else if (song && !failure.isRefusedChange())
            halted_ = true; // the save's own line said why
    }
}
