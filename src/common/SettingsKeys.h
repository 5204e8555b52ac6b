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

} // namespace settingsKeys
