#pragma once

#include "store/ObjectId.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

// The values the player shows and publishes for one song, copied from its library record when
// the song starts, so that a record deleted or re-recorded meanwhile is never read again. A file
// without a record gets what its own tags hold and no colours.
struct PlayerSong {
    QString path;
    store::ObjectId recordId; // null without a record
    QString title;
    QString artist;
    QString album;
    QByteArray albumArt;      // the stored cover bytes
    QByteArray blurriedImage; // PNG bytes of the blurred cover; empty without one
    QList<QColor> albumColors; // the album's seven colours; empty without a record

    bool isEmpty() const { return path.isEmpty(); }
};
