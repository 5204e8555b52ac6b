#pragma once

#include <QByteArray>
#include <QString>

namespace foundation {
class Settings;
}

// The tags of one catalogue track that an album page hands back to the tag editor. They travel
// through the settings store, under the hand-off keys of settingsKeys, while isSettingTags says
// that the editor waits for them.
struct TagHandOff {
    QString title;
    QString artist;
    QString album;
    QString genre;
    QString track;
    QString year;
    QByteArray albumArt; // PNG bytes; empty when the cover could not be had

    // The cover first, then the six texts; no cover removes "tagAlbumArt", so an older cover is
    // never taken for this track's.
    void write(foundation::Settings &settings) const;
    static TagHandOff read(const foundation::Settings &settings);

    bool operator==(const TagHandOff &other) const = default;
};
