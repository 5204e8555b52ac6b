/*
 * Builds request URLs for an artist-information service and a scrobbling service from base URLs
 * and keys held in settings, and reads the fields the app uses out of their JSON answers. Every
 * URL goes through address(), and every reader goes through textOf on objects from objectOf or
 * responseOf. A missing field gives an empty string, no value, or one of the marker strings,
 * rather than an error.
 */
#include "services/ArtistInfoAPI.h"

#include "foundation/Settings.h"

#include "services/ArtistServiceSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

namespace services {

// Each marker stands in for its link in Links when the answer has no usable value.
const QString ArtistInfoAPI::officialMarker = QStringLiteral("offical");
const QString ArtistInfoAPI::twitterMarker = QStringLiteral("twitter");
const QString ArtistInfoAPI::wikiMarker = QStringLiteral("wiki");

namespace {

// Malformed JSON or a non-object root gives an empty object, so readers return empty values.
QJsonObject objectOf(const QByteArray &answer)
{
    return QJsonDocument::fromJson(answer).object();
}

// The albums entry may hold a single object or a list of them; this reads either as one value.
QJsonValue firstOf(const QJsonValue &listOrObject)
{
    if (listOrObject.isArray())
        return listOrObject.toArray().first();
    return listOrObject;
}

QString joinedAddress(const QString &base, const QString &path)
{
    QString root = base.trimmed();
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + QLatin1Char('/') + path;
}

QJsonObject responseOf(const QByteArray &answer)
{
    // A missing "response" member gives an empty object.
    return objectOf(answer).value(QLatin1String("response")).toObject();
}

} // namespace

QString ArtistInfoAPI::textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Numbers become text with 17 significant digits: 12345 gives "12345" and 0 gives "0".
    // Booleans, null, arrays and objects give an empty string.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return {};
}

QUrl ArtistInfoAPI::address(const QString &base, const QString &path, const Query &query)
{
    QStringList pairs;
    // Each value is percent-encoded, so a name "AC/DC" is sent as "AC%2FDC". Keys go in as
    // written, and the pairs keep the query's order.
    for (const auto &[key, value] : query)
        pairs.append(key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return QUrl(joinedAddress(base, path) + QLatin1Char('?') + pairs.join(QLatin1Char('&')),
                QUrl::StrictMode);
}

QString ArtistInfoAPI::loggable(const QUrl &url)
{
    // Removing the query keeps the api_key parameter out of the loggable form. User info and
    // fragment are removed as well.
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

QUrl ArtistInfoAPI::artistSearchURL(const foundation::Settings &settings, const QString &name)
{
    // results=1 asks only for the single best match.
    return address(ArtistServiceSettings::artistInfoBaseURL.value(settings), QStringLiteral("api/v4/artist/search"),
                   {{"api_key", ArtistServiceSettings::artistInfoAPIKey.value(settings)},
                    {"format", "json"},
                    {"name", name},
                    {"results", "1"}});
}

QUrl ArtistInfoAPI::biographyURL(const foundation::Settings &settings, const QString &artistID)
{
    return address(ArtistServiceSettings::artistInfoBaseURL.value(settings), QStringLiteral("api/v4/artist/biographies"),
                   {{"api_key", ArtistServiceSettings::artistInfoAPIKey.value(settings)},
                    {"id", artistID},
                    {"format", "json"},
                    {"results", "1"},
                    {"start", "0"},
                    {"license", "cc-by-sa"}});
}

QUrl ArtistInfoAPI::picturesURL(const foundation::Settings &settings, const QString &artistID)
{
    // Asks for up to 12 images, starting from the first.
    return address(ArtistServiceSettings::artistInfoBaseURL.value(settings), QStringLiteral("api/v4/artist/images"),
                   {{"api_key", ArtistServiceSettings::artistInfoAPIKey.value(settings)},
                    {"id", artistID},
                    {"format", "json"},
                    {"results", "12"},
                    {"start", "0"},
                    {"license", "unknown"}});
}

QUrl ArtistInfoAPI::linksURL(const foundation::Settings &settings, const QString &artistID)
{
    return address(ArtistServiceSettings::artistInfoBaseURL.value(settings), QStringLiteral("api/v4/artist/urls"),
                   {{"api_key", ArtistServiceSettings::artistInfoAPIKey.value(settings)},
                    {"id", artistID},
                    {"format", "json"}});
}

QUrl ArtistInfoAPI::topAlbumsURL(const foundation::Settings &settings, const QString &artistName)
{
    // Goes to the scrobbling service's base URL, where the operation is named by the method
    // parameter, not by the path.
    return address(ArtistServiceSettings::scrobblingBaseURL.value(settings), QStringLiteral("2.0/"),
                   {{"method", "artist.gettopalbums"},
                    {"artist", artistName},
                    {"api_key", ArtistServiceSettings::scrobblingAPIKey.value(settings)},
                    {"format", "json"}});
}

std::optional<QString> ArtistInfoAPI::readArtistID(const QByteArray &answer)
{
    const QJsonArray artists = responseOf(answer).value(QLatin1String("artists")).toArray();
    // The id is taken from the first artist only. A numeric id is converted to text by textOf.
    const QString id = textOf(artists.first().toObject().value(QLatin1String("id")));
    // An empty or missing id gives no value, not an empty string.
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

QString ArtistInfoAPI::readBiography(const QByteArray &answer)
{
    const QJsonArray biographies = responseOf(answer).value(QLatin1String("biographies")).toArray();
    return textOf(biographies.first().toObject().value(QLatin1String("text")));
}

QString ArtistInfoAPI::cleanBiography(const QString &text)
{
    // Any place a tag's text recurs lies inside a span the walk drops (from the first "<" after a
    // ">" to the next ">"), so one walk removes every tag wherever it stands, in time linear in the text.
    QString cleaned;
    cleaned.reserve(text.size());
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('<'), position);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('>'), open);
        // A "<" with no ">" after it is kept as text together with the rest. Example: "a<b>c</b>d"
        // gives "acd", and "a < b" is left unchanged.
        if (close < 0) {
            cleaned.append(QStringView(text).mid(position));
            break;
        }
        cleaned.append(QStringView(text).mid(position, open - position));
        position = close + 1;
    }
    return cleaned.trimmed();
}

ArtistInfoAPI::Pictures ArtistInfoAPI::readPictures(const QByteArray &answer)
{
    const QJsonObject response = responseOf(answer);
    Pictures pictures;
    // none is set only when total reads as "0", whether it is the number or the string. A missing
    // total leaves it false.
    pictures.none = textOf(response.value(QLatin1String("total"))) == QLatin1String("0");
    pictures.firstURL =
        textOf(response.value(QLatin1String("images")).toArray().first().toObject().value(QLatin1String("url")));
    return pictures;
}

ArtistInfoAPI::Links ArtistInfoAPI::readLinks(const foundation::Settings &settings, const QByteArray &answer)
{
    const QJsonObject urls = responseOf(answer).value(QLatin1String("urls")).toObject();
    const auto field = [&urls](const char *key, const QString &marker) {
        const QString value = textOf(urls.value(QLatin1String(key)));
        return value.isEmpty() ? marker : value;
    };
    Links links;
    links.official = field("official_url", officialMarker);
    links.wiki = field("wikipedia_url", wikiMarker);
    // Only a profile URL that socialAccount accepts yields an account name. Any other value yields
    // the twitter marker.
    const std::optional<QString> account = socialAccount(settings, textOf(urls.value(QLatin1String("twitter_url"))));
    links.twitter = account.value_or(twitterMarker);
    return links;
}

QString ArtistInfoAPI::readTopAlbumPicture(const QByteArray &answer)
{
    const QJsonValue albums = objectOf(answer).value(QLatin1String("topalbums")).toObject().value(QLatin1String("album"));
    const QJsonArray images = firstOf(albums).toObject().value(QLatin1String("image")).toArray();
    // At least four image entries are required, and the fourth one is read.
    if (images.size() < 4)
        return {};
    return textOf(images.at(3).toObject().value(QLatin1String("#text")));
}

std::optional<QString> ArtistInfoAPI::socialAccount(const foundation::Settings &settings, const QString &profileURL)
{
    static const QRegularExpression accountName(QStringLiteral("^[A-Za-z0-9_]+$"));
    const QUrl url(profileURL.trimmed(), QUrl::StrictMode);
    const QString knownHost = QUrl(ArtistServiceSettings::socialProfileBaseURL.value(settings)).host().toLower();
    const QString host = url.host().toLower();
    const bool onKnownHost = host == knownHost || host == QLatin1String("www.") + knownHost;
    if (!url.isValid() || !onKnownHost || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    QString path = url.path();
    // Leading slashes and one trailing slash are removed, so the path must then be a single
    // segment. Example: "/some_name/" gives "some_name", while "/a/b" fails the pattern because of
    // its slash.
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (!accountName.match(path).hasMatch())
        return std::nullopt;
    return path;
}

QUrl ArtistInfoAPI::socialProfileURL(const foundation::Settings &settings, const QString &account)
{
    QUrl base(ArtistServiceSettings::socialProfileBaseURL.value(settings));
    // The scheme is always set to https, whatever the configured base uses, and the base's path is
    // replaced by the account.
    base.setScheme(QStringLiteral("https"));
    base.setPath(QLatin1Char('/') + account);
    return base;
}

} // namespace services
