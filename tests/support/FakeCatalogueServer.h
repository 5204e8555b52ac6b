#pragma once

#include "support/FakeHttpServer.h"

#include <QHash>

namespace foundation {
class Settings;
}

namespace testsupport {

// A catalogue server on 127.0.0.1: answers the song search, album search, album tracks and chart
// requests with the fixtures in tests/data/catalogue (declared "text/html", as the real server
// does), and on request with one of the ways such an answer can go wrong. Fixture addresses
// written "@BASE@..." point back at this server; /covers/<name>.png serves a small picture.
class FakeCatalogueServer {
public:
    enum class Endpoint { SongSearch, AlbumSearch, AlbumTracks, Charts };
    enum class Variant {
        Normal,
        WrongContentType, // the fixture declared "application/json"
        ServerError,      // status 500
        NotJson,          // an HTML error page
        NotAnObject,      // a JSON array at the top
        ResponseNotAList, // "response" holds an object
        EmptyResponse,    // "response" is an empty list
        MissingKeys,      // result i lacks its (i mod n)-th key; a number and a null among the results
    };

    FakeCatalogueServer();

    FakeHttpServer &http() { return http_; }
    QString baseAddress() const { return http_.baseAddress(); }
    // Points both catalogue addresses of the settings at this server.
    void useAsCatalogue(foundation::Settings &settings) const;

    void setVariant(Endpoint endpoint, Variant variant) { variants_.insert(endpoint, variant); }
    // The album search answers {"empty": ...} this many times before its fixture.
    void setEmptyAnswers(int count) { emptyAnswersLeft_ = count; }

    // The fixture as served: "@BASE@" replaced by this server's address.
    QByteArray fixture(const QString &name) const;

    QList<QByteArray> requestLines() const { return http_.requestLines(); }
    int requestCount(Endpoint endpoint) const;

    static QString pathOf(Endpoint endpoint);

private:
    FakeResponse answer(Endpoint endpoint, const FakeRequest &request);

    FakeHttpServer http_;
    QHash<Endpoint, Variant> variants_;
    int emptyAnswersLeft_ = 0;
};

} // namespace testsupport
