#pragma once

#include "library/PlayerSong.h"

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
    static PlayerSong fromRecord(const Song &song, const QString &path);
    static PlayerSong fromFile(const QString &path);
};
