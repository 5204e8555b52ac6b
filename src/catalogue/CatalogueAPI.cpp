/*
 * Builds the catalogue server's request addresses, decodes its JSON answers into CatalogueLists
 * and sends requests through the HTTP client. Each address joins a base from settings to a path
 * and query that holds the percent-escaped term. readAnswer sorts a document into Results, Empty
 * or Malformed; send turns Results into onSuccess and anything else into onFailure with a BadBody
 * error. Album search instead goes through AlbumSearch, a shared object that sends again while
 * answers are Empty, and whose handle cancels whichever request is current.
 */
#include "catalogue/CatalogueAPI.h"

#include "catalogue/CatalogueSettings.h"

#include "net/HttpClient.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>

#include <memory>

namespace {

QUrl addressOf(const QString &base, const QString &pathAndQuery)
{
    // StrictMode makes QUrl reject characters that are not allowed rather than repair them, so a
    // badly stored base gives an invalid address.
    return QUrl(CatalogueAPI::joinedAddress(base, pathAndQuery), QUrl::StrictMode);
}

// The problem text comes already translated, so it can be shown to the user as it is.
CatalogueAnswer malformed(const QString &problem)
{
    CatalogueAnswer answer;
    answer.form = CatalogueAnswer::Form::Malformed;
    answer.problem = problem;
    return answer;
}

// A Malformed answer reaches the caller as a BadBody error carrying that problem text.
net::Error errorOf(const CatalogueAnswer &answer)
{
    return net::Error(net::Error::Kind::BadBody, answer.problem);
}

// The album search with its repeats. Lives as long as one of its requests does.
struct AlbumSearch : std::enable_shared_from_this<AlbumSearch> {
    explicit AlbumSearch(net::HttpClient &http) : client(http) {}

    // The client outlives the search, so holding it by reference is enough.
    net::HttpClient &client;
    QUrl url;
    QPointer<QObject> context;
    // A QPointer turns null once its object is destroyed; this flag separates "no context was
    // given" from "the context has gone".
    bool hadContext = false;
    CatalogueAPI::Success onSuccess;
    CatalogueAPI::Failure onFailure;
    // The number of resends made after Empty answers so far.
    int repeats = 0;
    bool cancelled = false;
    // Replaced on every send, so cancelling reaches the request now in flight.
    net::RequestHandle current;

    void send()
    {
        // No request starts after cancel() or after a given context has been destroyed, so no
        // callback can follow either.
        if (cancelled || (hadContext && !context))
            return;
        // Both lambdas hold self, so the search lives as long as the client keeps a callback.
        // shared_from_this needs shared_ptr ownership, which searchAlbums sets up with
        // make_shared.
        const std::shared_ptr<AlbumSearch> self = shared_from_this();
        current = client.getJson(
            url, CatalogueAPI::acceptableContentTypes(), context,
            [self](const QJsonDocument &document) { self->answered(document); },
            [self](const net::Error &error) { self->onFailure(error); });
    }

    void answered(const QJsonDocument &document)
    {
        const CatalogueAnswer answer = CatalogueAPI::readAnswer(document, CatalogueRequest::AlbumSearch);
        switch (answer.form) {
        case CatalogueAnswer::Form::Empty:
            // Example with maximumEmptyRepeats 5: Empty answers move repeats from 0 to 5 over five
            // resends. A sixth Empty answer finds 5 < 5 false and ends the search, so at most six
            // requests go out.
            if (repeats < CatalogueAPI::maximumEmptyRepeats) {
                ++repeats;
                send();
            } else {
                // Lists built with the album keys, so callers get a count of 0 and empty lists for
                // every key, not a failure.
                onSuccess(CatalogueLists(CatalogueAPI::keysOf(CatalogueRequest::AlbumSearch)));
            }
            return;
        case CatalogueAnswer::Form::Results:
            onSuccess(answer.lists);
            return;
        case CatalogueAnswer::Form::Malformed:
            onFailure(errorOf(answer));
            return;
        }
    }
};

} // namespace

QString CatalogueAPI::escapeTerm(const QString &term)
{
    // The default percent-encoding keeps only unreserved characters, so "a b&c" becomes
    // "a%20b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(term));
}

QString CatalogueAPI::joinedAddress(const QString &base, const QString &pathAndQuery)
{
    QString root = base.trimmed();
    while (root.endsWith('/'))
        root.chop(1);
    QString path = pathAndQuery;
    while (path.startsWith('/'))
        path.remove(0, 1);
    return root + '/' + path;
}

QUrl CatalogueAPI::songSearchURL(const foundation::Settings &settings, const QString &term)
{
    // Song search uses the main catalogue base and asks for 40 results.
    return addressOf(CatalogueSettings::catalogueBaseURL(settings),
                     QStringLiteral("app/mp3Search.php?q=%1&count=40").arg(escapeTerm(term)));
}

QUrl CatalogueAPI::albumSearchURL(const foundation::Settings &settings, const QString &term)
{
    // Album search is the one request sent to the separate album-search base.
    return addressOf(CatalogueSettings::albumSearchBaseURL(settings),
                     QStringLiteral("app/zEziroz.php?q=%1&country=us").arg(escapeTerm(term)));
}

QUrl CatalogueAPI::albumTracksURL(const foundation::Settings &settings, const QString &albumId)
{
    // The album id is escaped like a search term, so it cannot add query parameters of its own.
    return addressOf(CatalogueSettings::catalogueBaseURL(settings),
                     QStringLiteral("app/albumTracks.php?albumid=%1&country=us").arg(escapeTerm(albumId)));
}

QUrl CatalogueAPI::songChartURL(const foundation::Settings &settings, qint64 genre)
{
    // The genre goes in as a plain decimal number. It is read afresh from settings on each call.
    return addressOf(CatalogueSettings::catalogueBaseURL(settings),
                     QStringLiteral("app/charts.php?type=songs&genre=%1&country=us").arg(genre));
}

QUrl CatalogueAPI::albumChartURL(const foundation::Settings &settings, qint64 genre)
{
    return addressOf(CatalogueSettings::catalogueBaseURL(settings),
                     QStringLiteral("app/charts.php?type=albums&genre=%1&country=us").arg(genre));
}

QStringList CatalogueAPI::keysOf(CatalogueRequest request)
{
    // The order of each list is the key order that CatalogueLists keeps. A value outside the enum
    // falls through to the empty list below.
    switch (request) {
    case CatalogueRequest::SongSearch:
        return {"title", "artist", "url", "duration"};
    case CatalogueRequest::AlbumSearch:
        return {"albumName", "artist", "img200x200", "albumId", "genre"};
    case CatalogueRequest::AlbumTracks:
        return {"trackName", "artistName", "albumName", "img400x400", "releaseDate", "genre", "copyright"};
    case CatalogueRequest::SongChart:
        return {"title", "artist", "img55x55", "img400x400", "releaseDate", "albumName", "genre"};
    case CatalogueRequest::AlbumChart:
        return {"albumName", "artist", "img170x170", "albumId"};
    }
    return {};
}

QStringList CatalogueAPI::acceptableContentTypes()
{
    return {QStringLiteral("text/html")};
}

CatalogueAnswer CatalogueAPI::readAnswer(const QJsonDocument &document, CatalogueRequest request)
{
    // Anything that is not an object is Malformed, including a top-level array and a null
    // document.
    if (!document.isObject())
        return malformed(QCoreApplication::translate("catalogue", "The catalogue's answer is not a JSON object."));
    const QJsonObject top = document.object();
    // Only the presence of "empty" matters, not its value. For every other request type the key is
    // ignored and the "response" check decides.
    if (request == CatalogueRequest::AlbumSearch && top.contains(QLatin1String("empty"))) {
        CatalogueAnswer answer;
        answer.form = CatalogueAnswer::Form::Empty;
        answer.lists = CatalogueLists(keysOf(request));
        return answer;
    }
    const QJsonValue response = top.value(QLatin1String("response"));
    // A missing or non-array "response" is Malformed.
    if (!response.isArray())
        return malformed(QCoreApplication::translate("catalogue", "The catalogue's answer holds no list of results."));
    CatalogueAnswer answer;
    answer.form = CatalogueAnswer::Form::Results;
    answer.lists = CatalogueLists(keysOf(request));
    // Entries that are not objects are skipped, so [{...}, 3, null] gives a count of 1.
    for (const QJsonValue &result : response.toArray()) {
        if (result.isObject()) // anything else is no result at all
            answer.lists.append(result.toObject());
    }
    return answer;
}

CatalogueAnswer CatalogueAPI::readAnswer(const QByteArray &bytes, CatalogueRequest request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A parse failure puts Qt's error string into the problem text. A parsed document takes the
    // same path as answers that arrive through the client.
    if (error.error != QJsonParseError::NoError)
        return malformed(QCoreApplication::translate("catalogue", "The catalogue's answer is not valid JSON (%1).")
                             .arg(error.errorString()));
    return readAnswer(document, request);
}

net::RequestHandle CatalogueAPI::send(net::HttpClient &client, CatalogueRequest request, const QUrl &url,
                                      QObject *context, Success onSuccess, Failure onFailure)
{
    // Only Results succeeds here. An Empty answer would become a failure, but it arises only for
    // AlbumSearch, which does not use send. Transport errors go straight to onFailure.
    return client.getJson(
        url, acceptableContentTypes(), context,
        [request, onSuccess, onFailure](const QJsonDocument &document) {
            const CatalogueAnswer answer = readAnswer(document, request);
            if (answer.form == CatalogueAnswer::Form::Results)
                onSuccess(answer.lists);
            else
                onFailure(errorOf(answer));
        },
        onFailure);
}

net::RequestHandle CatalogueAPI::searchSongs(net::HttpClient &client, const foundation::Settings &settings,
                                             const QString &term, QObject *context, Success onSuccess,
                                             Failure onFailure)
{
    return send(client, CatalogueRequest::SongSearch, songSearchURL(settings, term), context, std::move(onSuccess),
                std::move(onFailure));
}

net::RequestHandle CatalogueAPI::searchAlbums(net::HttpClient &client, const foundation::Settings &settings,
                                              const QString &term, QObject *context, Success onSuccess,
                                              Failure onFailure)
{
    // Every field is filled before the first send, because send reads url, context and the
    // callbacks.
    auto search = std::make_shared<AlbumSearch>(client);
    search->url = albumSearchURL(settings, term);
    search->context = context;
    search->hadContext = context != nullptr;
    search->onSuccess = std::move(onSuccess);
    search->onFailure = std::move(onFailure);
    search->send();
    // The handle holds only a weak pointer, so it does not keep a finished search alive.
    // Cancelling after the search is gone does nothing.
    const std::weak_ptr<AlbumSearch> weak = search;
    return net::RequestHandle([weak] {
        if (const std::shared_ptr<AlbumSearch> running = weak.lock()) {
            // Setting cancelled first stops any later resend; cancelling current stops the request
            // in flight.
            running->cancelled = true;
            running->current.cancel();
        }
    });
}

net::RequestHandle CatalogueAPI::albumTracks(net::HttpClient &client, const foundation::Settings &settings,
                                             const QString &albumId, QObject *context, Success onSuccess,
                                             Failure onFailure)
{
    return send(client, CatalogueRequest::AlbumTracks, albumTracksURL(settings, albumId), context,
                std::move(onSuccess), std::move(onFailure));
}

net::RequestHandle CatalogueAPI::topSongs(net::HttpClient &client, const foundation::Settings &settings,
                                          QObject *context, Success onSuccess, Failure onFailure)
{
    // The chart genre is read from settings at call time.
    return send(client, CatalogueRequest::SongChart, songChartURL(settings, CatalogueSettings::genre(settings)),
                context, std::move(onSuccess), std::move(onFailure));
}

net::RequestHandle CatalogueAPI::topAlbums(net::HttpClient &client, const foundation::Settings &settings,
                                           QObject *context, Success onSuccess, Failure onFailure)
{
    return send(client, CatalogueRequest::AlbumChart, albumChartURL(settings, CatalogueSettings::genre(settings)),
                context, std::move(onSuccess), std::move(onFailure));
}
