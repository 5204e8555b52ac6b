/*
 * Fills a fake backend with four class lists built from the library's albums and serves the wide
 * slide and tab pictures it draws from each album's cover. The constructor fills the classes and
 * then routes the pictures. Both derive picture URLs through pictureAddress, so every imageURL
 * stored in a slider or tab object names a routed path. Every request line is printed to standard
 * error and the request log cleared afterwards.
 */
#include "DemoBackend.h"

#include "shell/ServiceDefaults.h"

#include "services/BackendService.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

using testsupport::FakeRequest;
using testsupport::FakeResponse;

namespace {

QByteArray jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes;
}

// A wide picture: the cover's colours washed across, the cover itself on the left, the names on
// the right.
QImage widePicture(const DemoAlbum &album, const QSize &size, bool withText)
{
    const QImage cover = QImage::fromData(DemoLibrary::coverJpeg(album, 400));
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The top 400×260 of the cover is stretched over the whole frame as a backdrop, so its colours
    // match the cover drawn on top.
    painter.drawImage(picture.rect(), cover, QRect(0, 0, 400, 260));
    // The shade runs from alpha 60 on the left to 190 on the right, darkening the side where the
    // text sits.
    QLinearGradient shade(0, 0, size.width(), 0);
    shade.setColorAt(0, QColor(0, 0, 0, 60));
    shade.setColorAt(1, QColor(0, 0, 0, 190));
    painter.fillRect(picture.rect(), shade);
    // Clear of the edges that a frame of another shape crops away.
    const int side = size.height() * 3 / 5;
    // For 880×320 the cover is 192 px square at (80, 64); for 338×198 it is 118 px at (49, 40).
    const QRect coverRect(size.height() / 4, (size.height() - side) / 2, side, side);
    painter.drawImage(coverRect, cover);
    if (withText) {
        const QRect text(coverRect.right() + size.height() / 6, coverRect.top(), size.width(), side);
        QFont font = painter.font();
        font.setPixelSize(size.height() / 8);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // The name fills the upper half of the text box, aligned to its bottom, and artist · genre
        // the lower half 6 px further down, so the two lines sit on either side of the cover's
        // middle.
        painter.drawText(text.adjusted(0, 0, 0, -side / 2), Qt::AlignLeft | Qt::AlignBottom, album.name);
        font.setPixelSize(size.height() / 12);
        font.setBold(false);
        painter.setFont(font);
        painter.drawText(text.adjusted(0, side / 2 + 6, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                         album.artist + QStringLiteral(" · ") + album.genre);
    }
    return picture;
}

QJsonObject albumObject(const DemoAlbum &album, int position, const QString &imageURL)
{
    return {{"position", position},
            {"albumID", QString::number(album.id)},
            {"albumName", album.name},
            {"artistName", album.artist},
            {"imageURL", imageURL}};
}

} // namespace

DemoBackend::DemoBackend(const DemoLibrary &library, const QString &catalogueAddress)
    : library_(library)
    , server_(serviceDefaults::backendApplicationId.toUtf8(), serviceDefaults::backendClientKey.toUtf8())
{
    fillClasses(catalogueAddress);
    routePictures();
    // The lambda's context object is the server's own HTTP server, so the connection ends with it;
    // clearing after each line keeps the request log from growing while the demo runs.
    QObject::connect(&server_.http(), &testsupport::FakeHttpServer::requestReceived, &server_.http(),
                     [this](const QByteArray &line) {
                         std::fprintf(stderr, "%s %s\n", qPrintable(baseAddress()), line.constData());
                         server_.http().clearRequests();
                     });
}

QList<QPair<QString, QString>> DemoBackend::settings() const
{
    return {{services::BackendService::baseURLSettingsKey, baseAddress()}};
}

void DemoBackend::fillClasses(const QString &catalogueAddress)
{
    const QList<DemoAlbum> &albums = library_.albums();
    QJsonArray slider;
    QJsonArray featured;
    QJsonArray tabs;
    QJsonArray more;
    for (int i = 0; i < albums.size(); ++i) {
        const DemoAlbum &album = albums[i];
        // Square covers point at the catalogue server's per-album cover routes, so the size in the
        // path must be one that server routes.
        const QString cover = catalogueAddress + QStringLiteral("covers/%1/200.jpg").arg(album.id);
        // Stored out of order, as a backend holds them: the query's order puts them right.
        slider.prepend(QJsonObject{{"position", i},
                                   {"albumID", QString::number(album.id)},
                                   {"imageURL", pictureAddress("slides", album)}});
        featured.append(albumObject(album, i, cover));
        tabs.prepend(QJsonObject{{"position", i},
                                 {"albumID", album.id},
                                 {"imageURL", pictureAddress("tabs", album)}});
        // Positions count down, so with 16 albums the first gets 16 and the last 1, and ordering
        // by position reverses the library order.
        more.append(albumObject(album, int(albums.size()) - i, cover));
    }
    server_.setObjects(QStringLiteral("FeaturedSlider"), slider);
    server_.setObjects(QStringLiteral("FeaturedAlbums"), featured);
    server_.setObjects(QStringLiteral("FeaturedTabs"), tabs);
    server_.setObjects(QStringLiteral("MoreAlbums"), more);
}

void DemoBackend::routePictures()
{
    for (const DemoAlbum &album : library_.albums()) {
        // Routes take only the path, as the address also carries the scheme, host and port.
        server_.http().route(QUrl(pictureAddress("slides", album)).path(),
                             FakeResponse::text(jpeg(widePicture(album, QSize(880, 320), true)), "image/jpeg"));
        server_.http().route(QUrl(pictureAddress("tabs", album)).path(),
                             FakeResponse::text(jpeg(widePicture(album, QSize(338, 198), false)), "image/jpeg"));
    }
}

QString DemoBackend::pictureAddress(const char *kind, const DemoAlbum &album) const
{
    // For album 900101 and kind "slides" this appends "slides/900101.jpg" to the server's base
    // address.
    return server_.http().baseAddress() + QStringLiteral("%1/%2.jpg").arg(QLatin1String(kind)).arg(album.id);
}
