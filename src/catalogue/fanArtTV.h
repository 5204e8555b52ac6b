#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace foundation {
class Settings;
}

// Artist artwork from the artwork service, and an artist's music-metadata id from the scrobbling
// service. Every method blocks its caller until its answer is in (or has failed), so call them off
// the main thread; on the main thread, or when a request fails, each gives its empty result.
class fanArtTV {
public:
    // Asks the services whose addresses and keys the settings hold; they outlive the lookups.
    explicit fanArtTV(const foundation::Settings &settings) : settings_(settings) {}

    // A music-metadata id: a UUID, the only form allowed into an artwork address.
    static bool isMusicMetadataID(const QString &mbid);

    static QUrl mbidSearchURL(const foundation::Settings &settings, const QString &artistName);
    // Nothing when the id is not a UUID.
    static QUrl artworkURL(const foundation::Settings &settings, const QString &mbid);

    // The first matching artist's id; empty when the service knows none.
    QString getMBID(const QString &artistName) const;
    // The background pictures of the artist; none when the service has no entry for the artist.
    QStringList getArtistBackgrounds(const QString &mbid, const QString &artistName) const;
    // The profile pictures; the blank avatar alone when the service has no entry for the artist.
    QStringList getArtistProfile(const QString &mbid, const QString &artistName) const;
    // The first disc picture of each album, in the order of the albums' ids.
    QStringList getCDArt(const QString &mbid, const QString &artistName) const;

    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }

private:
    const foundation::Settings &settings_;
    int timeoutMs_ = 15000;
};
