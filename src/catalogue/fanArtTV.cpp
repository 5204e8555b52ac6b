/*
 * Looks up an artist's music-metadata id through the scrobbling service's artist search, then the
 * artist's pictures through the artwork service. Every lookup builds its address from the settings
 * and fetches it with one blocking request in fetchJson. It then digs its answer out of the JSON.
 * A failed, empty or unparsable answer falls through as an empty document, so every step after it
 * yields empty values and the method gives its empty result. The artwork lookups need an id that
 * passes isMusicMetadataID, because artworkURL gives an empty address for any other id and
 * fetchJson then asks nothing.
 */
#include "catalogue/fanArtTV.h"

#include "services/ArtistInfoAPI.h"
#include "services/ArtistServiceSettings.h"
#include "catalogue/CatalogueAPI.h"

#include "foundation/Log.h"
#include "net/HttpClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

QJsonDocument fetchJson(const foundation::Settings &settings, const QUrl &url, int timeoutMs)
{
    // An empty address, such as artworkURL's answer for a bad id, sends no request at all.
    if (url.isEmpty())
        return {};
    const net::SyncResult result = net::HttpClient::getSynchronously(settings, url, timeoutMs);
    // A failed request is logged with the address in its loggable form and gives a null document,
    // which every caller reads as having no entries.
    if (!result.ok()) {
        foundation::Log::write(QStringLiteral("%1: %2").arg(services::ArtistInfoAPI::loggable(url), result.error->description()));
        return {};
    }
    // A body that is not valid JSON also gives a null document, whose object() is empty.
    return QJsonDocument::fromJson(result.response->body);
}

QStringList urlsOf(const QJsonValue &pictures)
{
    QStringList urls;
    // A value that is not an array converts to an empty array, so a missing key gives no urls.
    for (const QJsonValue &picture : pictures.toArray()) {
        const QString url = services::ArtistInfoAPI::textOf(picture.toObject().value(QLatin1String("url")));
        // Pictures without a url are skipped rather than kept as empty entries.
        if (!url.isEmpty())
            urls.append(url);
    }
    return urls;
}

// The artwork answer holds the artist under its name; JSON null (or no answer) means unknown.
QJsonObject artistEntry(const QJsonDocument &answer, const QString &artistName)
{
    // The answer is keyed by the artist's name exactly as passed, so the caller's spelling must
    // match the service's.
    return answer.object().value(artistName).toObject();
}

} // namespace

bool fanArtTV::isMusicMetadataID(const QString &mbid)
{
    // The static pattern is compiled once. It is anchored at both ends and accepts either case of
    // hex digits in the 8-4-4-4-12 grouping.
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return uuid.match(mbid).hasMatch();
}

QUrl fanArtTV::mbidSearchURL(const foundation::Settings &settings, const QString &artistName)
{
    return services::ArtistInfoAPI::address(services::ArtistServiceSettings::scrobblingBaseURL.value(settings), QStringLiteral("2.0/"),
                                  {{"method", "artist.search"},
                                   {"artist", artistName},
                                   {"api_key", services::ArtistServiceSettings::scrobblingAPIKey.value(settings)},
                                   {"format", "json"}});
}

QUrl fanArtTV::artworkURL(const foundation::Settings &settings, const QString &mbid)
{
    // Only a UUID reaches the path; the key is escaped because it is read from the settings.
    if (!isMusicMetadataID(mbid))
        return {};
    const QString path = QStringLiteral("webservice/artist/%1/%2/json/")
                             .arg(CatalogueAPI::escapeTerm(services::ArtistServiceSettings::artworkAPIKey.value(settings)), mbid);
    return QUrl(CatalogueAPI::joinedAddress(services::ArtistServiceSettings::artworkBaseURL.value(settings), path), QUrl::StrictMode);
}

QString fanArtTV::getMBID(const QString &artistName) const
{
    const QJsonValue artists = fetchJson(settings_, mbidSearchURL(settings_, artistName), timeoutMs_)
                                   .object()
                                   .value(QLatin1String("results"))
                                   .toObject()
                                   .value(QLatin1String("artistmatches"))
                                   .toObject()
                                   .value(QLatin1String("artist"));
    // The service answers an array for several matches but a single object for one, so both forms
    // are handled and the array's first match wins.
    const QJsonValue first = artists.isArray() ? artists.toArray().first() : artists;
    const QString mbid = services::ArtistInfoAPI::textOf(first.toObject().value(QLatin1String("mbid")));
    foundation::Log::write(mbid);
    return mbid;
}

QStringList fanArtTV::getArtistBackgrounds(const QString &mbid, const QString &artistName) const
{
    // Each artwork method makes its own request; nothing is kept between calls.
    const QJsonObject artist = artistEntry(fetchJson(settings_, artworkURL(settings_, mbid), timeoutMs_), artistName);
    return urlsOf(artist.value(QLatin1String("artistbackground")));
}

QStringList fanArtTV::getArtistProfile(const QString &mbid, const QString &artistName) const
{
    const QJsonObject artist = artistEntry(fetchJson(settings_, artworkURL(settings_, mbid), timeoutMs_), artistName);
    // Only a missing artist entry gives the blank avatar; an entry without thumbnails gives an
    // empty list.
    if (artist.isEmpty())
        return {services::ArtistServiceSettings::blankAvatarURL.value(settings_)};
    return urlsOf(artist.value(QLatin1String("artistthumb")));
}

QStringList fanArtTV::getCDArt(const QString &mbid, const QString &artistName) const
{
    const QJsonObject albums =
        artistEntry(fetchJson(settings_, artworkURL(settings_, mbid), timeoutMs_), artistName)
            .value(QLatin1String("albums"))
            .toObject();
    QStringList pictures;
    // QJsonObject keeps its keys sorted, so the albums come in the order of their ids.
    for (auto album = albums.begin(); album != albums.end(); ++album) {
        const QJsonArray discs = album.value().toObject().value(QLatin1String("cdart")).toArray();
        // Only the first disc picture of each album is taken, and albums without one are skipped.
        const QString url = services::ArtistInfoAPI::textOf(discs.first().toObject().value(QLatin1String("url")));
        if (!url.isEmpty())
            pictures.append(url);
    }
    return pictures;
}
