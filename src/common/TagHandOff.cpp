/*
 * Stores a TagHandOff in the settings store and reads it back, one settings key per field, so the
 * album page that writes the tags and the tag editor that reads them share the same seven values.
 */
#include "common/TagHandOff.h"

#include "common/SettingsKeys.h"

#include "foundation/Settings.h"

void TagHandOff::write(foundation::Settings &settings) const
{
    if (albumArt.isEmpty())
        settings.remove(settingsKeys::tagAlbumArt.name);
    else
        settings.setValue(settingsKeys::tagAlbumArt, albumArt);
    settings.setValue(settingsKeys::tagTitle, title);
    settings.setValue(settingsKeys::tagArtist, artist);
    settings.setValue(settingsKeys::tagAlbum, album);
    settings.setValue(settingsKeys::tagGenre, genre);
    settings.setValue(settingsKeys::tagTrack, track);
    settings.setValue(settingsKeys::tagYear, year);
}

// Reads the same seven keys that write() sets. A write followed by a read therefore compares equal
// under the defaulted == whenever the store gives each value back unchanged.
TagHandOff TagHandOff::read(const foundation::Settings &settings)
{
    TagHandOff tags;
    tags.albumArt = settings.value(settingsKeys::tagAlbumArt);
    tags.title = settings.value(settingsKeys::tagTitle);
    tags.artist = settings.value(settingsKeys::tagArtist);
    tags.album = settings.value(settingsKeys::tagAlbum);
    tags.genre = settings.value(settingsKeys::tagGenre);
    tags.track = settings.value(settingsKeys::tagTrack);
    tags.year = settings.value(settingsKeys::tagYear);
    return tags;
}
