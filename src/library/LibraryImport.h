#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Album;
class Artist;
class ImportGate;
class Song;

namespace foundation {
class Settings;
}
namespace store {
class ManagedObject;
class Error;
class ManagedObjectContext;
class Predicate;
}

// Records audio files in the library: reads a file's tags, cover and length, finds or creates its
// artist and album, creates the song (a new album gets the cover, its colours and a blurred copy)
// and saves. A file whose length shows as "0:00", or whose song (same title, album, artist and
// duration) is already there, is left out; but when that song's file has gone, the file was renamed
// or moved, and the song takes the file's path. A file whose lookups fail is left out too: taking
// the failure for "no match" would record a second artist, album or song for it.
//
// The store work of the imports, here and in the folder scan, takes turns at the gate they share
// (ImportGate), so two imports never record one file twice.
class LibraryImport {
public:
    // What one file brings to the library, read off the main thread.
    struct FileTags {
        QString path;
        QString title;  // the tag's, or "Unknown Title" when the tag lacks it
        QString artist; // likewise "Unknown Artist"
        QString album;  // likewise "Unknown Album"
        unsigned track = 0;
        unsigned year = 0;
        QString duration;
        std::optional<QByteArray> cover;
    };

    // Called for each album a recording creates, to give it its cover, colours and blurred cover.
    using NewAlbumHandler = std::function<void(Album &album, const std::optional<QByteArray> &cover)>;

    // Works in the given context, on its thread (the main context on the main thread), and takes its
    // turn at the gate, which outlives it.
    LibraryImport(store::ManagedObjectContext &context, ImportGate &gate);
    // Works in a background context of its own (see CoreDataStack::newBackgroundContext).
    LibraryImport(std::unique_ptr<store::ManagedObjectContext> context, ImportGate &gate);
    ~LibraryImport();
    LibraryImport(const LibraryImport &) = delete;
    LibraryImport &operator=(const LibraryImport &) = delete;

    // Records the file at the absolute path, or nothing (see above), and saves.
    void preformFileImportWithFile(const QString &path);

    // Reads everything the import needs from one file. Safe on any thread.
    static FileTags readFile(const QString &path);
    static QString convertTimeFromSeconds(const QString &seconds);

    // The recording of one read file without the save: lookups, inserts and links. Answers the new
    // song (or the song moved to the file's path), or nullptr when the file is left out.
    Song *record(const FileTags &file, const NewAlbumHandler &onNewAlbum);
    // Whether the last record() left its file out because a lookup failed (the store could not be
    // read), rather than by choice.
    bool lookupFailed() const { return lookupFailed_; }
    // Saves the context; a failure is logged, and the store has rolled its changes back.
    bool save(store::Error *failure = nullptr);
    // "Whoops, couldn't save: " with what the failure says, naming a full disk as such.
    static QString saveFailureLine(const store::Error &error);
    // How many objects of the entity match the predicate (all of them for an empty predicate); none
    // when the store cannot count, which is logged.
    std::optional<qint64> countForEntity(const QString &entityName, const store::Predicate &predicate);
    // Gives a new album the artwork of a cover (or of none).
    static void setArtwork(Album &album, const std::optional<QByteArray> &cover);
    // The address of the artist's first picture at the artist-information service, or
    // "ArtistImageError" when the service has none or cannot be reached. Blocks the caller, so it
    // must not run on the main thread (where it answers "ArtistImageError" at once).
    static QString getArtistImage(const foundation::Settings &settings, const QString &artistName,
                                  int timeoutMs = 15000);

private:
    Artist *createArtistObject();
    Album *createAlbumObject();
    Song *createSongObject();
    std::optional<std::vector<store::ManagedObject *>> searchForEntity(const QString &entityName,
                                                                      const store::Predicate &predicate,
                                                                      const QString &sortKey, bool ascending);
    static void fillSong(Song &song, const FileTags &file);
    // The first of the matching songs when none of their files is there any more, given the path.
    static Song *songWhoseFileHasGone(const std::vector<store::ManagedObject *> &songs, const QString &path);

    std::unique_ptr<store::ManagedObjectContext> ownContext_;
    store::ManagedObjectContext &context_;
    ImportGate &gate_;
    bool lookupFailed_ = false;
};
