#pragma once

#include "library/PlayerSong.h"

#include <optional>

class Song;

namespace store {
class ManagedObjectContext;
}

// Copies what the player shows of a song out of the library, at the moment the song starts.
class PlayerSongReader {
public:
    // The song's record when it still exists; when it is gone, the record the library now keeps
    // for the same file (a tag save records a song anew); without either, the file's own tags.
    static PlayerSong read(store::ManagedObjectContext *context, const QString &path, const store::ObjectId &recordId);
    // The same without the file: none when the library keeps no record for the song. Reads only
    // the store, so it may run on the main thread.
    static std::optional<PlayerSong> fromLibrary(store::ManagedObjectContext *context, const QString &path,
                                                 const store::ObjectId &recordId);
    static PlayerSong fromRecord(const Song &song, const QString &path);
    // What the file's own tags hold, read in one pass over the file: the tag's title (without one,
    // the file's name), artist, album and picture (without one, the placeholder cover). Opens the
    // file, so never on the main thread.
    static PlayerSong fromFile(const QString &path);
    // What is shown of a file before its tags are read: its name, nothing else.
    static PlayerSong untagged(const QString &path);
};
