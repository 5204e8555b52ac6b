/*
 * Builds and reads the map behind each search result. The three factories fill a QVariantMap under
 * fixed keys, storing the type as an int. The accessors read values back by the same keys,
 * yielding a null string for any key a factory did not set.
 */
#include "catalogue/SiteSearchResult.h"

namespace {

// These strings are the keys that contains, objectForKey and dictionary expose, so callers must
// use the same spellings.
const QString typeKey = QStringLiteral("type");
const QString titleKey = QStringLiteral("title");
const QString artistKey = QStringLiteral("artist");
const QString downloadLocationKey = QStringLiteral("download-location");
const QString locationKey = QStringLiteral("location");

} // namespace

SiteSearchResult SiteSearchResult::searchHit(const QString &title, const QString &downloadLocation)
{
    // No artist key is stored here, so contains("artist") is false and artist() returns a null
    // string.
    return SiteSearchResult(
        {{typeKey, int(SearchHit)}, {titleKey, title}, {downloadLocationKey, downloadLocation}});
}

SiteSearchResult SiteSearchResult::searchHit(const QString &title, const QString &artist,
                                             const QString &downloadLocation)
{
    return SiteSearchResult({{typeKey, int(SearchHit)},
                             {titleKey, title},
                             {artistKey, artist},
                             {downloadLocationKey, downloadLocation}});
}

SiteSearchResult SiteSearchResult::topListEntry(const QString &title, const QString &location)
{
    // A top-list entry stores "location" and never "download-location", so downloadLocation()
    // reads null on it.
    return SiteSearchResult({{typeKey, int(TopListEntry)}, {titleKey, title}, {locationKey, location}});
}

SiteSearchResult::Type SiteSearchResult::type() const
{
    // Any stored value other than 1 reads back as TopListEntry, and so does an absent type, since
    // toInt on an invalid variant gives 0.
    return values_.value(typeKey).toInt() == SearchHit ? SearchHit : TopListEntry;
}

QString SiteSearchResult::title() const
{
    return values_.value(titleKey).toString();
}

QString SiteSearchResult::artist() const
{
    return values_.value(artistKey).toString();
}

QString SiteSearchResult::downloadLocation() const
{
    return values_.value(downloadLocationKey).toString();
}

QString SiteSearchResult::location() const
{
    return values_.value(locationKey).toString();
}
