#pragma once

#include "catalogue/CatalogueAnswer.h"
#include "catalogue/CatalogueLists.h"
#include "catalogue/CatalogueRequest.h"

#include "net/Error.h"
#include "net/RequestHandle.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QJsonDocument;
class QObject;

namespace foundation {
class Settings;
}
namespace net {
class HttpClient;
}

// The client side of the catalogue server: every request's address, the answer envelope and the
// fields the screens read. Requests are plain GETs whose JSON answers the server declares as
// "text/html"; callbacks arrive on the main thread, and none arrives after the context is gone.
// A failure carries the error whose description the caller shows. Requests go through the client
// they are given, which outlives them, to the server whose address the given settings hold.
class CatalogueAPI {
public:
    using Success = std::function<void(const CatalogueLists &results)>;
    using Failure = std::function<void(const net::Error &error)>;

    // How often an album search that keeps answering "empty" is sent again before it ends with no
    // results.
    static constexpr int maximumEmptyRepeats = 5;

    // A term as one query value: every byte outside A-Z a-z 0-9 - . _ ~ of its UTF-8 form
    // percent-encoded, so "&", "=", "#", "/" and "+" stay part of the value.
    static QString escapeTerm(const QString &term);
    // base + path with exactly one "/" between them.
    static QString joinedAddress(const QString &base, const QString &pathAndQuery);

    static QUrl songSearchURL(const foundation::Settings &settings, const QString &term);
    static QUrl albumSearchURL(const foundation::Settings &settings, const QString &term);
    static QUrl albumTracksURL(const foundation::Settings &settings, const QString &albumId);
    static QUrl songChartURL(const foundation::Settings &settings, qint64 genre);
    static QUrl albumChartURL(const foundation::Settings &settings, qint64 genre);

    // The keys read from each result of a request, in the order the lists are kept.
    static QStringList keysOf(CatalogueRequest request);
    // The content types the server's JSON answers may be declared with.
    static QStringList acceptableContentTypes();

    static CatalogueAnswer readAnswer(const QJsonDocument &document, CatalogueRequest request);
    // For answers read as bytes (the artist page's synchronous read).
    static CatalogueAnswer readAnswer(const QByteArray &bytes, CatalogueRequest request);

    static net::RequestHandle searchSongs(net::HttpClient &client, const foundation::Settings &settings,
                                          const QString &term, QObject *context, Success onSuccess,
                                          Failure onFailure);
    // Sends the search again while the server answers "empty", at most maximumEmptyRepeats times;
    // then it succeeds with no results.
    static net::RequestHandle searchAlbums(net::HttpClient &client, const foundation::Settings &settings,
                                           const QString &term, QObject *context, Success onSuccess,
                                           Failure onFailure);
    static net::RequestHandle albumTracks(net::HttpClient &client, const foundation::Settings &settings,
                                          const QString &albumId, QObject *context, Success onSuccess,
                                          Failure onFailure);
    // The charts of the genre chosen in settings (0 until one is chosen).
    static net::RequestHandle topSongs(net::HttpClient &client, const foundation::Settings &settings,
                                       QObject *context, Success onSuccess, Failure onFailure);
    static net::RequestHandle topAlbums(net::HttpClient &client, const foundation::Settings &settings,
                                        QObject *context, Success onSuccess, Failure onFailure);

private:
    static net::RequestHandle send(net::HttpClient &client, CatalogueRequest request, const QUrl &url,
                                   QObject *context, Success onSuccess, Failure onFailure);
};
