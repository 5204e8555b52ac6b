/*
 * Reads the catalogue settings from the settings store. The two server addresses fall back to
 * built-in defaults when the stored string is blank. The genre is read as a plain integer with no
 * fallback of its own.
 */
#include "catalogue/CatalogueSettings.h"

#include "foundation/Settings.h"

const QString CatalogueSettings::catalogueBaseURLKey = QStringLiteral("catalogueBaseURL");
const QString CatalogueSettings::albumSearchBaseURLKey = QStringLiteral("albumSearchBaseURL");
const QString CatalogueSettings::genreKey = QStringLiteral("genreKey");

namespace {

QString storedOr(const foundation::Settings &settings, const QString &key, const QString &fallback)
{
    // Trimming makes a whitespace-only entry count as unset, so "  " gives the default. A stored
    // value comes back trimmed.
    const QString stored = settings.stringForKey(key).trimmed();
    return stored.isEmpty() ? fallback : stored;
}

} // namespace

QString CatalogueSettings::defaultCatalogueBaseURL()
{
    return QStringLiteral("http://www.catalogue.melodrift.example/");
}

QString CatalogueSettings::defaultAlbumSearchBaseURL()
{
    return QStringLiteral("http://catalogue.melodrift.example/");
}

QString CatalogueSettings::catalogueBaseURL(const foundation::Settings &settings)
{
    return storedOr(settings, catalogueBaseURLKey, defaultCatalogueBaseURL());
}

QString CatalogueSettings::albumSearchBaseURL(const foundation::Settings &settings)
{
    return storedOr(settings, albumSearchBaseURLKey, defaultAlbumSearchBaseURL());
}

qint64 CatalogueSettings::genre(const foundation::Settings &settings)
{
    // Whatever integerForKey gives for the key is passed through unchanged.
    return settings.integerForKey(genreKey);
}
