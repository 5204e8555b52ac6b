/*
 * Serves canned answers for four artist services from one fake HTTP server, built from the
 * FakeArtist records a test adds. The constructor binds each service's paths to a handler;
 * handlers find the artist in artists_ by id, by name ignoring case, or by music-metadata id taken
 * from the path, and shape a JSON or XML body the way that service does. Handlers read artists_ on
 * every request, so an artist added later answers from the next request on.
 */
#include "support/FakeArtistServices.h"

#include "foundation/Settings.h"
#include "services/ArtistServiceSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace testsupport {

namespace {

QString queryValue(const FakeRequest &request, const QString &key)
{
    // A missing key gives an empty string, which matches no artist whose id or name is set.
    return QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(key, QUrl::FullyDecoded);
}

FakeResponse json(const QJsonObject &object)
{
    return FakeResponse::text(QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json");
}

QJsonObject response(const QJsonObject &fields)
{
    // Wraps fields as the artist-information service does: {"name":"x"} becomes
    // {"response":{"name":"x","status":{"code":0,"message":"Success"}}}; found or not, every
    // answer carries the success status.
    QJsonObject body = fields;
    body.insert("status", QJsonObject{{"code", 0}, {"message", "Success"}});
    return QJsonObject{{"response", body}};
}

QJsonArray urlObjects(const QStringList &urls)
{
    // ["a","b"] becomes [{"url":"a"},{"url":"b"}].
    QJsonArray list;
    for (const QString &url : urls)
        list.append(QJsonObject{{"url", url}});
    return list;
}

QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

FakeArtistServices::FakeArtistServices(quint16 port) : server_(port)
{
    server_.route("/api/v4/artist/search", [this](const FakeRequest &r) { return search(r); });
    server_.route("/api/v4/artist/biographies", [this](const FakeRequest &r) { return biographies(r); });
    server_.route("/api/v4/artist/images", [this](const FakeRequest &r) { return images(r); });
    server_.route("/api/v4/artist/urls", [this](const FakeRequest &r) { return urls(r); });
    server_.route("/2.0/", [this](const FakeRequest &r) { return scrobbling(r); });
    server_.route("/ws/2/artist/", [this](const FakeRequest &r) { return musicMetadata(r); });
    // Artwork paths carry the key and id as path segments, so they are matched by prefix here; any
    // other unrouted path gets a plain-text 404.
    server_.setFallback([this](const FakeRequest &r) {
        if (r.path.startsWith(QLatin1String("/webservice/artist/")))
            return artwork(r);
        return FakeResponse::text("not found", "text/plain", 404);
    });
}

void FakeArtistServices::addArtist(const FakeArtist &artist)
{
    artists_.append(artist);
}

QList<QPair<QString, QString>> FakeArtistServices::settings() const
{
    using services::ArtistServiceSettings;
    const QString base = baseAddress();
    // All four services share this one address and are told apart by their paths.
    return {{ArtistServiceSettings::artistInfoBaseURL.key, base},
            {ArtistServiceSettings::scrobblingBaseURL.key, base},
            {ArtistServiceSettings::artworkBaseURL.key, base},
            {ArtistServiceSettings::musicMetadataBaseURL.key, base}};
}

void FakeArtistServices::applySettings(foundation::Settings &into) const
{
    for (const auto &[key, value] : settings())
        into.setString(key, value);
}

const FakeArtist *FakeArtistServices::byId(const FakeRequest &request) const
{
    const QString id = queryValue(request, "id");
    // The first artist whose id equals the request's; the pointer is into artists_ and lasts until
    // an artist is added.
    for (const FakeArtist &artist : artists_) {
        if (artist.id == id)
            return &artist;
    }
    return nullptr;
}

FakeResponse FakeArtistServices::search(const FakeRequest &request) const
{
    const QString name = queryValue(request, "name");
    QJsonArray found;
    // Every artist whose name matches ignoring case is listed; none gives an empty list, still
    // with the success status.
    for (const FakeArtist &artist : artists_) {
        if (artist.name.compare(name, Qt::CaseInsensitive) == 0)
            found.append(QJsonObject{{"name", artist.name}, {"id", artist.id}});
    }
    return json(response({{"artists", found}}));
}

FakeResponse FakeArtistServices::biographies(const FakeRequest &request) const
{
    const FakeArtist *artist = byId(request);
    QJsonArray list;
    // isNull, not isEmpty: a set but empty biography still sends one entry with empty text, while
    // an unset one sends none and total 0.
    if (artist != nullptr && !artist->biography.isNull())
        list.append(QJsonObject{{"text", artist->biography}, {"site", "encyclopedia"}});
    return json(response({{"biographies", list}, {"total", list.size()}}));
}

FakeResponse FakeArtistServices::images(const FakeRequest &request) const
{
    const FakeArtist *artist = byId(request);
    const QStringList pictures = artist != nullptr ? artist->pictures : QStringList();
    return json(response({{"images", urlObjects(pictures)}, {"total", pictures.size()}}));
}

FakeResponse FakeArtistServices::urls(const FakeRequest &request) const
{
    const FakeArtist *artist = byId(request);
    QJsonObject links;
    if (artist != nullptr) {
        // Only the links the artist has are sent, so a missing one is absent rather than empty.
        if (!artist->officialURL.isEmpty())
            links.insert("official_url", artist->officialURL);
        if (!artist->twitterURL.isEmpty())
            links.insert("twitter_url", artist->twitterURL);
        if (!artist->wikiURL.isEmpty())
            links.insert("wikipedia_url", artist->wikiURL);
    }
    return json(response({{"urls", links}}));
}

FakeResponse FakeArtistServices::scrobbling(const FakeRequest &request) const
{
    const QString method = queryValue(request, "method");
    const QString name = queryValue(request, "artist");
    const FakeArtist *artist = nullptr;
    // No break: when two names match, the last one added answers.
    for (const FakeArtist &candidate : artists_) {
        if (candidate.name.compare(name, Qt::CaseInsensitive) == 0)
            artist = &candidate;
    }
    // Any method other than artist.search gets the top-albums answer.
    if (method == QLatin1String("artist.search")) {
        QJsonArray matches;
        if (artist != nullptr)
            matches.append(QJsonObject{{"name", artist->name}, {"mbid", artist->mbid}});
        return json({{"results", QJsonObject{{"artistmatches", QJsonObject{{"artist", matches}}}}}});
    }
    if (artist == nullptr || artist->topAlbumPicture.isEmpty())
        return json({{"topalbums", QJsonObject{{"album", QJsonArray()}}}});
    QJsonArray images;
    // Each size first gets the picture with ?size appended, then the fourth is replaced by the
    // bare picture: for p.jpg the list is p.jpg?small, p.jpg?medium, p.jpg?large, p.jpg, so only
    // extralarge names the picture itself.
    for (const char *size : {"small", "medium", "large", "extralarge"})
        images.append(QJsonObject{{"#text", artist->topAlbumPicture + "?" + size}, {"size", size}});
    images[3] = QJsonObject{{"#text", artist->topAlbumPicture}, {"size", "extralarge"}};
    // The service sends a lone album as an object rather than a list of one.
    return json({{"topalbums", QJsonObject{{"album", QJsonObject{{"name", "Top"}, {"image", images}}}}}});
}

FakeResponse FakeArtistServices::artwork(const FakeRequest &request) const
{
    // /webservice/artist/<key>/<mbid>/json/
    const QStringList parts = request.path.split('/', Qt::SkipEmptyParts);
    // For /webservice/artist/K/M/json/ the non-empty segments are webservice, artist, K, M, json,
    // so the id is the fourth; a shorter path gives an empty id.
    const QString mbid = parts.size() >= 4 ? parts.at(3) : QString();
    for (const FakeArtist &artist : artists_) {
        // The empty check keeps an artist without an id from answering a path that carries none.
        if (artist.mbid != mbid || mbid.isEmpty())
            continue;
        QJsonObject albums;
        // Each album id maps to {"cdart":[{"url":picture}]}.
        for (auto disc = artist.discPictures.begin(); disc != artist.discPictures.end(); ++disc)
            albums.insert(disc.key(), QJsonObject{{"cdart", urlObjects({disc.value()})}});
        // The body is keyed by the artist's name; the first artist with the id answers.
        return json({{artist.name, QJsonObject{{"mbid_id", artist.mbid},
                                               {"artistbackground", urlObjects(artist.backgrounds)},
                                               {"artistthumb", urlObjects(artist.thumbs)},
                                               {"albums", albums}}}});
    }
    // An unknown id gets the literal JSON null.
    return FakeResponse::text("null", "application/json");
}

FakeResponse FakeArtistServices::musicMetadata(const FakeRequest &request) const
{
    const QString name = queryValue(request, "query");
    QString list;
    int count = 0;
    for (const FakeArtist &artist : artists_) {
        if (artist.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The count and the listed artists always agree, since both come from the same matches.
        ++count;
        list += QStringLiteral("<artist id=\"%1\" type=\"Group\" ext:score=\"100\"><name>%2</name>"
                               "<sort-name>%3</sort-name></artist>")
                    .arg(xmlEscaped(artist.mbid), xmlEscaped(artist.name), xmlEscaped(artist.sortName));
    }
    // The count fills %1 before the list fills %2, so percent signs inside artist data are never
    // taken for markers.
    const QString body = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                        "<metadata xmlns=\"http://metadata.melodrift.example/ns/mmd-2.0#\" "
                                        "xmlns:ext=\"http://metadata.melodrift.example/ns/ext#-2.0\">"
                                        "<artist-list count=\"%1\" offset=\"0\">%2</artist-list></metadata>")
                             .arg(count)
                             .arg(list);
    return FakeResponse::text(body.toUtf8(), "application/xml");
}

} // namespace testsupport
