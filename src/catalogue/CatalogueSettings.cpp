#include "catalogue/CatalogueSettings.h"

#include "foundation/Settings.h"

const QString CatalogueSettings::catalogueBaseURLKey = QStringLiteral("catalogueBaseURL");
const QString CatalogueSettings::albumSearchBaseURLKey = QStringLiteral("albumSearchBaseURL");
const QString CatalogueSettings::genreKey = QStringLiteral("genreKey");

namespace {

QString storedOr(const QString &key, const QString &fallback)
{
    const QString stored = foundation::Settings::standard().stringForKey(key).trimmed();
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

QString CatalogueSettings::catalogueBaseURL()
{
    return storedOr(catalogueBaseURLKey, defaultCatalogueBaseURL());
}

QString CatalogueSettings::albumSearchBaseURL()
{
    return storedOr(albumSearchBaseURLKey, defaultAlbumSearchBaseURL());
}

qint64 CatalogueSettings::genre()
{
    return foundation::Settings::standard().integerForKey(genreKey);
}
