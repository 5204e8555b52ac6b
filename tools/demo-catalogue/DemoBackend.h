#pragma once

#include "DemoLibrary.h"

#include "support/FakeBackendServer.h"

#include <QList>
#include <QPair>
#include <QString>

// The home screen's backend on 127.0.0.1: the classes "FeaturedSlider", "FeaturedAlbums",
// "FeaturedTabs" and "MoreAlbums" made from the demo library, whose album ids its album pages
// answer, with the application's own keys. It serves the wide pictures of the slides and tabs
// itself; the square covers come from the catalogue server's file host.
class DemoBackend {
public:
    DemoBackend(const DemoLibrary &library, const QString &catalogueAddress);

    QString baseAddress() const { return server_.baseAddress(); }
    // Settings key to value, for pointing the application at this backend.
    QList<QPair<QString, QString>> settings() const;

private:
    void fillClasses(const QString &catalogueAddress);
    void routePictures();
    QString pictureAddress(const char *kind, const DemoAlbum &album) const;

    const DemoLibrary &library_;
    testsupport::FakeBackendServer server_;
};
