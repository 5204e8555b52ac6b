#pragma once

class Song;
namespace ui {
class TableViewCell;
}

// A song's row in the song and file lists, on a subtitle cell: the song's name, "artist - album"
// beneath (either side empty when the song has none) and the album's thumbnail.
void fillSongCell(ui::TableViewCell &cell, const Song &song);
