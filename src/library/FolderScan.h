#pragma once

#include "library/AlbumArtwork.h"
#include "library/ImportGate.h"
#include "library/LibraryImport.h"
#include "store/Error.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

class Album;
class KnownPaths;
class QThreadPool;
class Song;
class TagFileWriter;

namespace store {
class ManagedObjectContext;
class PersistentStoreCoordinator;
}

// One scan: lists the folder, leaves out the paths the library knows, records the others in
// batches and lists the folder again until it holds nothing new.
//
// Three things overlap: the workers read the tags of the two batches ahead and work out the
// covers, colours and blurs of the albums those batches will create; the scan's thread records a
// batch (lookups, inserts and links, each batch in a context of its own); and the saver thread
// writes the batches, one at a time and in order.
//
// Which lookups see which saves:
// - A batch's lookups see its own inserts and every save that ended before them: the batches up to
//   the one before last, the single imports let through, and whatever other contexts wrote. They
//   may miss the previous batch, which the saver may still be writing. So a file whose artist or
//   album was created, or whose song was recorded, by a batch not yet written waits for the next
//   batch, recorded once that save has ended: every lookup that decides "new or duplicate" sees
//   every song recorded before it.
// - Single imports (LibraryImport) wait for the scan's turn at the gate they share with it
//   (ImportGate); the scan lets them through between two batches, once no save is under way, so
//   they see every batch before them and every batch after them sees them.
// - The look-ahead asks a context of its own whether an album exists, only to start its artwork
//   early: an album that turns out to be missing has its artwork worked out when it is recorded.
// - The known paths take in every context's saves before each listing, so a later listing leaves
//   out what any writer recorded meanwhile.
//
// A stop request ends the scan at the next file: the batches handed to the saver are written, the
// batch being recorded is dropped, and the next scan starts from what the store holds.
//
// A store that cannot be read or written ends the scan the same way, said once in the log: a lookup
// that fails (the store replaced under the scan, or held by another connection), or a save that
// the store refuses as a whole (a full disk, a failing device, a replaced store). What the scan
// left out is not known to the library, so the next scan records it (the one that a replaced
// store starts, or the next one asked for). Only a save refused for one of its files alone (a
// constraint) is taken again file by file, leaving out that file.
class FolderScan {
public:
    // Called on the scan's thread after each batch is handed to the saver, while the scan holds
    // its turn.
    using BatchHook = std::function<void()>;

    // The listings remove the leftover copies of tag writes that they meet, sparing the writer's
    // copies under way.
    FolderScan(std::shared_ptr<store::PersistentStoreCoordinator> coordinator, QString folder, KnownPaths &known,
               QThreadPool &workers, QThreadPool &saver, ImportGate &gate, const TagFileWriter &tagWriter,
               std::stop_token stop, BatchHook afterBatch = {});
    ~FolderScan();
    FolderScan(const FolderScan &) = delete;
    FolderScan &operator=(const FolderScan &) = delete;

    // Answers whether the scan ran to its end (rather than stopping when asked to).
    bool run();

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
        std::unique_ptr<store::ManagedObjectContext> context;
        QList<FileTags> files;
        std::vector<std::pair<Song *, QString>> songs; // with their paths
        QStringList artists;          // created here
        std::vector<AlbumKey> albums; // created here
        QFuture<store::Error> saved; // a null error once written
    };

    bool stopping() const { return halted_ || stop_.stop_requested(); }
    void halt(const QString &why);
    QFuture<FileTags> read(const QStringList &paths);
    QFuture<AlbumArtwork::Set> workOutArtwork(const std::optional<QByteArray> &cover);
    static QList<FileTags> takeResults(QFuture<FileTags> &future);
    void importAll(const QStringList &paths, ImportGate::ScanTurn &turn);
    void startArtwork(const QList<FileTags> &files);
    static void applyArtwork(Album &album, const AlbumArtwork::Set &artwork);
    static SongKey songKey(const FileTags &file) { return {file.artist, file.album, file.title, file.duration}; }
    bool dependsOnUnsaved(const FileTags &file) const;
    void recordBatch(const QList<FileTags> &files, QList<FileTags> &waiting);
    void settleSaves(std::size_t atMost);
    void recordOneByOne(const QList<FileTags> &files);

    std::shared_ptr<store::PersistentStoreCoordinator> coordinator_;
    QString folder_;
    KnownPaths &known_;
    QThreadPool &workers_;
    QThreadPool &saver_;
    ImportGate &gate_;
    const TagFileWriter &tagWriter_;
    std::stop_token stop_;
    BatchHook afterBatch_;
    bool halted_ = false; // the store failed; the rest waits for the next scan
    std::unique_ptr<store::ManagedObjectContext> lookups_;
    QSet<AlbumKey> decided_;
    QHash<AlbumKey, QFuture<AlbumArtwork::Set>> artwork_;
    std::deque<Batch> inFlight_;
    QHash<QString, int> unsavedArtists_;
    QHash<AlbumKey, int> unsavedAlbums_;
    QHash<SongKey, int> unsavedSongs_;
};
