#pragma once

class AlbumThumbnails;
class Song;
namespace ui {
class TableViewCell;
}

// A song's row in the song and file lists, on a subtitle cell: the song's name, "artist - album"
// beneath (either side empty when the song has none) and the album's thumbnail, from the given
// pictures.
void fillSongCell(ui::TableViewCell &cell, const Song &song, AlbumThumbnails &thumbnails);
