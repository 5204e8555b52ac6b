/*
 * Loads the skin recorded in the settings, or the default skin, into one flat dictionary and
 * answers colour and image lookups from it through SkinParser's alias resolution. A skin may name
 * one parent in its INHERITED_THEME entry; the parent's values are read first and the skin's own
 * values then replace them key by key. A switch records the new name in the settings before it
 * loads that skin, and it posts a notification only when values had been loaded before. Every name
 * that reaches a file path is first checked against the skin files found in the skin folder, and
 * every image name against dots and path separators.
 */
#include "services/SkinManager.h"

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace services {

namespace {

const QString kInheritedThemeKey = QStringLiteral("INHERITED_THEME");
const QString kSkinSuffix = QStringLiteral(".plist");

// Image values come from skin files, but a name still never leaves the image folder.
bool isPlainFileName(const QString &name)
{
    // Refusing a leading dot keeps out ".." and hidden files; refusing either slash keeps out
    // subfolders and absolute paths.
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\'));
}

} // namespace

SkinManager::SkinManager(foundation::Settings &settings, QString skinDirectory, QString imageDirectory)
    : settings_(settings)
    , skinDirectory_(std::move(skinDirectory))
    , imageDirectory_(std::move(imageDirectory))
    , currentName_(defaultSkinName)
{
    const QString recorded = settings_.stringForKey(currentSkinSettingsKey);
    // A null text means nothing was recorded, and then the default stays in force without a log
    // line.
    if (!recorded.isNull()) {
        if (isAvailable(recorded))
            currentName_ = recorded;
        else
            foundation::Log::write(QStringLiteral("The recorded skin is not a shipped skin; using \"%1\"")
                                       .arg(defaultSkinName));
    }
    values_ = loadSkin(currentName_);
}

QString SkinManager::currentSkinName() const
{
    return currentName_;
}

QStringList SkinManager::availableSkinNames() const
{
    QStringList names;
    // Only plain files whose names end in the suffix are listed, and the suffix is cut off:
    // "dark.plist" gives "dark".
    const QStringList files = QDir(skinDirectory_).entryList({QLatin1Char('*') + kSkinSuffix}, QDir::Files);
    for (const QString &file : files)
        names << file.chopped(kSkinSuffix.size());
    return names;
}

QColor SkinManager::colorForKey(const QString &key) const
{
    const std::optional<QString> value = SkinParser::resolvedValue(values_, key);
    return value ? SkinParser::colorFromText(*value) : QColor();
}

QImage SkinManager::imageForKey(const QString &key) const
{
    const std::optional<QString> value = SkinParser::resolvedValue(values_, key);
    if (!value || !isPlainFileName(*value))
        return {};
    return QImage(imagePath(*value));
}

void SkinManager::switchToTheme(const QString &name)
{
    if (name == currentName_)
        return;
    if (!isAvailable(name)) {
        foundation::Log::write(QStringLiteral("Ignoring a switch to a skin that does not ship"));
        return;
    }
    settings_.setString(currentSkinSettingsKey, name);
    // Read before the reload: switching away from a skin that loaded nothing, such as one whose
    // file was missing or unreadable, replaces the values without a notification.
    const bool replacesValues = !values_.isEmpty();
    currentName_ = name;
    values_ = loadSkin(name);
    if (replacesValues)
        foundation::NotificationCenter::defaultCenter().post(skinDidChangeNotification, nullptr,
                                                             {{QStringLiteral("name"), name}});
}

// Exact comparison with the shipped file names: "dark" is not "Dark", and a path is never a name.
bool SkinManager::isAvailable(const QString &name) const
{
    // The default name counts even when it has no file; loadSkin then gives an empty dictionary,
    // so every lookup answers nil.
    return name == defaultSkinName || availableSkinNames().contains(name);
}

SkinDictionary SkinManager::loadSkin(const QString &name) const
{
    if (!availableSkinNames().contains(name))
        return {};
    SkinDictionary skin = readSkinFile(name);
    const QString parentName = skin.take(kInheritedThemeKey);
    if (parentName.isEmpty())
        return skin;
    // A skin that names itself as parent, or names a parent that does not ship, keeps only its own
    // values.
    if (parentName == name || !availableSkinNames().contains(parentName)) {
        foundation::Log::write(QStringLiteral("Skin \"%1\" inherits from a skin that does not ship").arg(name));
        return skin;
    }
    // One level only: the parent's own parent is not followed.
    SkinDictionary merged = readSkinFile(parentName);
    merged.remove(kInheritedThemeKey);
    // Inserting a whole hash replaces the keys both hashes share, so the child wins: parent
    // "accent"="#00f" and child "accent"="#f00" give "#f00".
    merged.insert(skin);
    return merged;
}

SkinDictionary SkinManager::readSkinFile(const QString &name) const
{
    QFile file(skinDirectory_ + QLatin1Char('/') + name + kSkinSuffix);
    std::optional<SkinDictionary> skin;
    if (file.open(QIODevice::ReadOnly))
        skin = SkinParser::parsePropertyList(file.readAll());
    // A missing file, an unreadable file and a malformed property list all end up here as an empty
    // skin.
    if (!skin) {
        foundation::Log::write(QStringLiteral("Skin \"%1\" could not be read").arg(name));
        return {};
    }
    return *skin;
}

QString SkinManager::imagePath(const QString &imageName) const
{
    const QString path = imageDirectory_ + QLatin1Char('/') + imageName;
    // A name without a suffix gets ".png": "close" becomes "<images>/close.png", while "close.jpg"
    // stays as it is.
    return QFileInfo(imageName).suffix().isEmpty() ? path + QStringLiteral(".png") : path;
}

} // namespace services
