#pragma once

#include <QString>

class Album;
class Artist;
class Song;

namespace store {
class ManagedObjectContext;
}

// Takes one song out of the library, with its album and its artist when the song was the last one
// they had. The counts answer how many other songs the artist or album has, as decimal text: "0"
// means the song in question is the only one left.
class SongRemoval {
public:
    static QString getSongCount(store::ManagedObjectContext &context, const Artist *artist);
    static QString getAlbumCount(store::ManagedObjectContext &context, const Album *album);

    // Deletes the album when getAlbumCount answers "0", the artist when getSongCount answers "0",
    // then the song; any of them may be null. Does not save.
    static void removeSong(store::ManagedObjectContext &context, Song *song, Album *album, Artist *artist);
};
