#pragma once

#include <QString>
#include <QtGlobal>

class Album;
class Artist;

namespace store {
class ManagedObjectContext;
}

// The counts the library lists show or act on, each one count request on the given context
// (errors read as 0).
namespace libraryCounts {

// Albums of the artist that have at least one song.
qint64 albumsWithSongs(store::ManagedObjectContext &context, const Artist *artist);
qint64 songsOfArtist(store::ManagedObjectContext &context, const Artist *artist);
qint64 songsOfAlbum(store::ManagedObjectContext &context, const Album *album);

// The count between two backspace characters, as the artist rows frame their numbers.
QString framed(qint64 count);

} // namespace libraryCounts
