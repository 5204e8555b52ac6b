#pragma once

#include "services/SkinParser.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace foundation {
class Settings;
}

namespace services {

// Named sets of colours and images that the screens look up by key. The skin in force is recorded in
// the settings under a key of its own, so each launch starts with the skin chosen last. Only the name
// of a skin that ships with the application is ever taken from there: a recorded text never becomes
// a file path. Main thread only.
class SkinManager {
public:
    inline static const QString currentSkinSettingsKey = QStringLiteral("skinManagerCurrentSkin");
    // The skin in force until a skin has been recorded.
    inline static const QString defaultSkinName = QStringLiteral("default");
    // Posted on the default notification centre when a switch replaces skin values loaded before;
    // the user information holds the new skin's name under "name".
    inline static const QString skinDidChangeNotification = QStringLiteral("SkinManagerSkinDidChange");

    // Skins are the "<name>.plist" files of skinDirectory; image values name files of imageDirectory.
    SkinManager(foundation::Settings &settings, QString skinDirectory, QString imageDirectory);
    SkinManager(const SkinManager &) = delete;
    SkinManager &operator=(const SkinManager &) = delete;

    QString currentSkinName() const;
    // The names of the skins that ship, exactly as their files are named.
    QStringList availableSkinNames() const;

    // An invalid colour (nil) when the skin lacks the key or its value is not a colour.
    QColor colorForKey(const QString &key) const;
    // A null image (nil) when the skin lacks the key or the image does not exist.
    QImage imageForKey(const QString &key) const;

    // A name other than the current one is recorded at once and becomes the skin in force; the same
    // name, or a name that does not ship, changes nothing.
    void switchToTheme(const QString &name);

private:
    bool isAvailable(const QString &name) const;
    SkinDictionary loadSkin(const QString &name) const;
    SkinDictionary readSkinFile(const QString &name) const;
    QString imagePath(const QString &imageName) const;

    foundation::Settings &settings_;
    QString skinDirectory_;
    QString imageDirectory_;
    QString currentName_;
    SkinDictionary values_;
};

} // namespace services
