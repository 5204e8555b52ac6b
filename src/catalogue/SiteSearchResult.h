#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <utility>

// One hit of an MP3-site search, read only: a search hit ("type" 1) with "title", "download-location"
// and, from some sites, "artist"; or a top-list entry ("type" 0) with "title" and "location".
class SiteSearchResult {
public:
    enum Type { TopListEntry = 0, SearchHit = 1 };

    static SiteSearchResult searchHit(const QString &title, const QString &downloadLocation);
    static SiteSearchResult searchHit(const QString &title, const QString &artist, const QString &downloadLocation);
    static SiteSearchResult topListEntry(const QString &title, const QString &location);

    Type type() const;
    QString title() const;
    // Null when the hit carries no artist.
    QString artist() const;
    // The file's address; null on a top-list entry.
    QString downloadLocation() const;
    // The song page's address; null on a search hit.
    QString location() const;

    bool contains(const QString &key) const { return values_.contains(key); }
    // The value under "type", "title", "artist", "download-location" or "location"; invalid when absent.
    QVariant objectForKey(const QString &key) const { return values_.value(key); }
    QVariantMap dictionary() const { return values_; }

    friend bool operator==(const SiteSearchResult &, const SiteSearchResult &) = default;

private:
    explicit SiteSearchResult(QVariantMap values) : values_(std::move(values)) {}

    QVariantMap values_;
};
