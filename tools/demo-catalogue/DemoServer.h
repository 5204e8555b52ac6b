#pragma once

#include "DemoArtistServices.h"
#include "DemoLibrary.h"

#include "support/FakeHttpServer.h"
#include "support/FakeSiteServers.h"


// Everything the application talks to, on 127.0.0.1: one server for the catalogue's four requests,
// answered from the demo library, and the file host for its MP3 files (/files/<album id>/<track>.mp3)
// and covers (/covers/<album id>/<size>.jpg); and the three MP3 sites, each on a server of its own,
// whose search pages list the library's songs that match the query.
class DemoServer {
public:
    DemoServer(const DemoLibrary &library, quint16 port);

    QString baseAddress() const { return http_.baseAddress(); }
    // Settings key to address, for pointing the application at this server.
    QList<QPair<QString, QString>> settings() const;

private:
    testsupport::FakeResponse songSearch(const testsupport::FakeRequest &request) const;
    testsupport::FakeResponse albumSearch(const testsupport::FakeRequest &request) const;
    testsupport::FakeResponse albumTracks(const testsupport::FakeRequest &request) const;
    testsupport::FakeResponse charts(const testsupport::FakeRequest &request) const;
    QList<testsupport::FakeSiteServers::Song> songsMatching(const QString &query) const;
    void routeFiles();

    QString fileAddress(const DemoAlbum &album, qsizetype trackIndex) const;
    QString coverAddress(const DemoAlbum &album, int size) const;

    const DemoLibrary &library_;
    testsupport::FakeHttpServer http_;
    testsupport::FakeSiteServers sites_;
    DemoArtistServices artists_;
};
