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

    // The year of a catalogue release date ("2014-03-17T07:00:00Z" -> "2014"): its first four
    // characters, or the whole of a shorter text.
    static QString yearOf(const QString &releaseDate) { return releaseDate.left(4); }
    // The track number of a zero-based album row, as text: row 0 -> "1".
    static QString trackNumberOfRow(int row) { return QString::number(row + 1); }

    friend bool operator==(const TrackMetadata &, const TrackMetadata &) = default;
};
