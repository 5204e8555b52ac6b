/*
 * Looks up an artist by name in the music-metadata service. artistSearchURL builds the query
 * address, a synchronous GET fetches the XML, and firstArtist reduces the answer to the first
 * listed artist's name, sort name and id. getArtist reports that map or an error to the delegate;
 * getArtistID returns only the id.
 */
#include "catalogue/MusicBrainz.h"

#include "services/ArtistInfoAPI.h"
#include "services/ArtistServiceSettings.h"

#include "net/HttpClient.h"
#include "net/XmlDictionary.h"

#include <QCoreApplication>

namespace {

// The "text" entry of the child element under key, or an empty string when the key is missing or
// holds no such entry.
QString textUnder(const QVariantMap &element, const QString &key)
{
    return element.value(key).toMap().value(QStringLiteral("text")).toString();
}

} // namespace

QUrl MusicBrainz::artistSearchURL(const foundation::Settings &settings, const QString &artistName)
{
    return services::ArtistInfoAPI::address(services::ArtistServiceSettings::musicMetadataBaseURL.value(settings), QStringLiteral("ws/2/artist/"),
                                  {{"query", artistName}});
}

QVariantMap MusicBrainz::firstArtist(const QByteArray &answer)
{
    const QVariantMap metadata = net::readXmlDictionary(answer).value(QStringLiteral("metadata")).toMap();
    const QVariantList artists =
        net::xmlElements(metadata.value(QStringLiteral("artist-list")).toMap().value(QStringLiteral("artist")));
    if (artists.isEmpty())
        return {};
    const QVariantMap artist = artists.first().toMap();
    return {{QStringLiteral("name"), textUnder(artist, QStringLiteral("name"))},
            {QStringLiteral("sortName"), textUnder(artist, QStringLiteral("sort-name"))},
            {QStringLiteral("id"), artist.value(QStringLiteral("id")).toString()}};
}

void MusicBrainz::getArtist(const QString &artistName)
{
    const net::SyncResult result =
        net::HttpClient::getSynchronously(settings_, artistSearchURL(settings_, artistName), timeoutMs_);
    // The local copy keeps the delegate alive through the callback even if setDelegate replaces it
    // meanwhile. With no delegate the answer is dropped.
    const std::shared_ptr<MusicBrainzDelegate> delegate = delegate_;
    if (!delegate)
        return;
    if (!result.ok()) {
        delegate->failedToRecieveDataWithError(*result.error);
        return;
    }
    const QVariantMap artist = firstArtist(result.response->body);
    // An answer that parses but lists no artist is reported as a bad body, not as a success.
    if (artist.isEmpty()) {
        delegate->failedToRecieveDataWithError(net::Error(
            net::Error::Kind::BadBody, QCoreApplication::translate("catalogue", "The service knows no such artist.")));
        return;
    }
    delegate->recievedArtistSearch(artist);
}

QString MusicBrainz::getArtistID(const QString &artistName) const
{
    const net::SyncResult result =
        net::HttpClient::getSynchronously(settings_, artistSearchURL(settings_, artistName), timeoutMs_);
    // A failed request and an answer without artists both give an empty string.
    if (!result.ok())
        return {};
    return firstArtist(result.response->body).value(QStringLiteral("id")).toString();
}
