/*
 * Fills a subtitle cell for one song: its name, "artist - album" and an 88-point album thumbnail.
 */
#include "library/lists/SongCell.h"

#include "library/lists/AlbumThumbnails.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Song.h"

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

namespace {
constexpr int kThumbnailSide = 88;
} // namespace

void fillSongCell(ui::TableViewCell &cell, const Song &song, AlbumThumbnails &thumbnails)
{
    const Artist *artist = song.artist();
    Album *album = song.album();
    cell.textLabel()->setText(song.name());
    // A missing side leaves its half empty, so a song without an album shows "Artist - ".
    cell.detailTextLabel()->setText(
        QStringLiteral("%1 - %2").arg(artist ? artist->name() : QString(), album ? album->name() : QString()));
    cell.imageView()->setImage(thumbnails.forAlbum(album, kThumbnailSide));
}
