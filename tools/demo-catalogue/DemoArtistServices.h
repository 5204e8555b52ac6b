#pragma once

#include "DemoLibrary.h"

#include "support/FakeArtistServices.h"

// The artist-information, scrobbling, artwork and music-metadata services for the demo library's
// artists: a biography, the cover of the artist's first album as picture, and an account name.
class DemoArtistServices {
public:
    // Pictures are the covers that the catalogue server at coverBase serves.
    DemoArtistServices(const DemoLibrary &library, const QString &coverBase);

    QList<QPair<QString, QString>> settings() const { return services_.settings(); }
    testsupport::FakeHttpServer &server() { return services_.server(); }

private:
    testsupport::FakeArtistServices services_;
};
