#pragma once

#include "support/FakeHttpServer.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

namespace foundation {
class Settings;
}

namespace testsupport {

// What the fake services know of one artist.
struct FakeArtist {
    QString name;
    QString id;         // the artist-information service's id
    QString biography;  // as sent, markup and all
    QStringList pictures;
    QString officialURL;
    QString twitterURL;
    QString wikiURL;
    QString topAlbumPicture; // the scrobbling service's fourth top-album picture
    QString mbid;            // music-metadata id
    QString sortName;
    QStringList backgrounds;
    QStringList thumbs;
    QMap<QString, QString> discPictures; // album id -> disc picture
};

// The artist-information, scrobbling, artwork and music-metadata services on one server on
// 127.0.0.1, each under its own paths, answering for the artists added. An unknown artist gets the
// services' own "nothing found" answers. Requests are recorded by the server.
class FakeArtistServices {
public:
    explicit FakeArtistServices(quint16 port = 0);

    void addArtist(const FakeArtist &artist);
    FakeHttpServer &server() { return server_; }
    QString baseAddress() const { return server_.baseAddress(); }
    // Settings key to address: every artist service pointed at this server.
    QList<QPair<QString, QString>> settings() const;
    // Points the artist services' addresses in the settings at this server.
    void applySettings(foundation::Settings &settings) const;

private:
    FakeResponse search(const FakeRequest &request) const;
    FakeResponse biographies(const FakeRequest &request) const;
    FakeResponse images(const FakeRequest &request) const;
    FakeResponse urls(const FakeRequest &request) const;
    FakeResponse scrobbling(const FakeRequest &request) const;
    FakeResponse artwork(const FakeRequest &request) const;
    FakeResponse musicMetadata(const FakeRequest &request) const;
    const FakeArtist *byId(const FakeRequest &request) const;

    FakeHttpServer server_;
    QList<FakeArtist> artists_;
};

} // namespace testsupport
