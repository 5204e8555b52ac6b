#pragma once

#include <QByteArray>
#include <QString>

// The tags of one catalogue track, carried from an album page or the song chart through a song
// search to the download of the file chosen for it. Empty fields are simply not known.
struct TrackMetadata {
    QString trackName;
    QString artist;
    QString album;
    QString genre;
    QString year;       // four characters
    QByteArray albumArt; // PNG bytes of the cover
    QString track;       // one-based position on its album, as text; empty from the chart

    friend bool operator==(const TrackMetadata &, const TrackMetadata &) = default;
};
