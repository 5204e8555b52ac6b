#pragma once

#include "foundation/SettingsKey.h"

#include <QByteArray>
#include <QString>

// The settings keys that more than one part of the application reads or writes. A key used by a
// single class stays with that class; once a second file needs it, it moves here.
namespace settingsKeys {

// The absolute path of the music folder, written at every launch; scans and downloads read it.
inline const foundation::SettingsKey<QString> installDirectory{QStringLiteral("installDirectory")};
// On once the first launch has set the defaults below.
inline const foundation::SettingsKey<bool> hasRun{QStringLiteral("hasRun")};
// On: a download picked against an album track is tagged from that album. The settings switch
// shows it, the first launch turns it on, the search screens read it.
inline const foundation::SettingsKey<bool> searchAssume{QStringLiteral("searchAssume")};
// The player's tint colour, archived; the player writes it, the side menu and bars read it.
inline const foundation::SettingsKey<QByteArray> myColor{QStringLiteral("myColor")};

// The tag hand-off from an album page to the tag editor: on while the editor waits for a track's
// tags; the page writes the seven values below and the editor's resetwithInfo takes them.
inline const foundation::SettingsKey<bool> isSettingTags{QStringLiteral("isSettingTags")};
inline const foundation::SettingsKey<QString> tagTitle{QStringLiteral("tagTitle")};
inline const foundation::SettingsKey<QString> tagArtist{QStringLiteral("tagArtist")};
inline const foundation::SettingsKey<QString> tagAlbum{QStringLiteral("tagAlbum")};
inline const foundation::SettingsKey<QString> tagGenre{QStringLiteral("tagGenre")};
inline const foundation::SettingsKey<QString> tagTrack{QStringLiteral("tagTrack")};
inline const foundation::SettingsKey<QString> tagYear{QStringLiteral("tagYear")};
// PNG bytes of the album cover; absent when the cover could not be fetched.
inline const foundation::SettingsKey<QByteArray> tagAlbumArt{QStringLiteral("tagAlbumArt")};

} // namespace settingsKeys
