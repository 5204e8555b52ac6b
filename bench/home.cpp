// The home screen against a fake backend and image server on 127.0.0.1: how long from showing the
// page until every strip is filled and every one of its 40 covers is painted, how long after the
// last backend request the page is complete, and the main thread's longest stall meanwhile.
// Prints the figures; nothing is asserted.
#include "catalogue/AlbumStripView.h"
#include "catalogue/MainViewController.h"
#include "catalogue/RoundedAlbumStripView.h"

#include "foundation/Settings.h"
#include "net/ImageLoader.h"
#include "net/NetworkLifetime.h"
#include "support/FakeAppServices.h"
#include "support/FakeBackendServer.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using testsupport::FakeBackendServer;
using testsupport::FakeResponse;

namespace {

// The featured and more strips have 15 albums each, and there are 10 tabs, so 2 × 15 + 10 = 40
// covers must load. The 4 slider images are not counted.
constexpr int albumsPerStrip = 15;
constexpr int tabs = 10;
// Five cold runs are followed by five warm ones. The median in print is at index 5 / 2 = 2, the
// middle run.
constexpr int runs = 5;

// A hue from the index with the index number drawn in white at the centre. The size depends on the
// kind of picture.
QByteArray coverJpeg(int index, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((index * 37) % 360, 160, 200));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(index));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Registers one cover route per album, for example "/covers/featured-3.jpg". firstCover shifts the
// albumID (1000 + firstCover + i) and the hue, so the four sets, offset 0, 100, 200 and 300, stay
// distinct.
QJsonArray albums(FakeBackendServer &server, const QString &prefix, int count, int firstCover, QSize size)
{
    QJsonArray objects;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("/covers/%1-%2.jpg").arg(prefix).arg(i);
        server.http().route(path, FakeResponse::text(coverJpeg(firstCover + i, size), "image/jpeg"));
        objects.append(QJsonObject{{"position", i},
                                   {"albumID", QString::number(1000 + firstCover + i)},
                                   {"albumName", QStringLiteral("Album %1").arg(i)},
                                   {"artistName", QStringLiteral("Artist %1").arg(i)},
                                   {"imageURL", server.http().url(path).toString()}});
    }
    return objects;
}

// Collects the item buttons of the three strips in order. A strip that does not exist yet is
// skipped, so the count can fall short of 40.
QList<ui::Button *> covers(const MainViewController &home)
{
    QList<ui::Button *> buttons;
    for (const AlbumStrip *strip : {static_cast<const AlbumStrip *>(home.featuredAlbumsStrip()),
                                    static_cast<const AlbumStrip *>(home.roundedScroller()),
                                    static_cast<const AlbumStrip *>(home.moreAlbumsStrip())}) {
        if (strip)
            buttons += strip->itemButtons();
    }
    return buttons;
}

// True only when there are exactly 40 buttons and none of them still shows the background image
// named "album-placeholder".
bool allCoversLoaded(const MainViewController &home)
{
    const QList<ui::Button *> buttons = covers(home);
    return buttons.size() == 2 * albumsPerStrip + tabs && std::all_of(buttons.cbegin(), buttons.cend(), [](ui::Button *b) {
               return b->backgroundImage(ui::ControlState::Normal).name() != QLatin1String("album-placeholder");
           });
}

struct Run {
    double showMs = 0;
    double filledMs = 0;
    double paintedMs = 0;
    double afterLastRequestMs = 0;
    double longestStallMs = 0;
};

// Cold runs empty the memory cache and the disk image directory. Warm runs keep the memory cache
// left by earlier runs on the same appServices. Recorded requests are cleared each run.
Run measure(testsupport::FakeAppServices &appServices, FakeBackendServer &server, bool coldCaches)
{
    if (coldCaches) {
        appServices.images.clearMemory();
        QDir(net::ImageLoader::defaultDiskDirectory()).removeRecursively();
    }
    server.http().clearRequests();
    QElapsedTimer clock;
    double lastTick = 0;
    double longestStall = 0;
    QTimer ticker;
    ticker.setInterval(1);
    // Each 1 ms tick keeps the longest gap since the previous tick, which is the main thread's
    // longest stall.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });
    double lastRequestAt = 0;
    // The ticker is the context object, so this connection ends when the ticker is destroyed at
    // return, before the captured locals go. Only request lines containing "/classes/", the
    // backend's object queries, move lastRequestAt; cover fetches do not.
    QObject::connect(&server.http(), &testsupport::FakeHttpServer::requestReceived, &ticker, [&](const QByteArray &line) {
        if (line.contains("/classes/"))
            lastRequestAt = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    });

    Run run;
    MainViewController home(appServices);
    ui::NavigationController navigation(&home);
    bool completed = false;
    // Takes its figures when the page signals completion. Covers may still be loading at that
    // point, which is why the wait below also checks them.
    QObject::connect(&home, &MainViewController::pageCompleted, [&] {
        completed = true;
        run.filledMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        run.afterLastRequestMs = run.filledMs - lastRequestAt;
    });
    clock.start();
    navigation.view()->resize(320, 568);
    navigation.view()->show();
    // Building and first showing the page is one stretch of main-thread work of its own.
    QCoreApplication::processEvents();
    run.showMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // The tick baseline is moved to the end of the first show and the ticker starts only now, so
    // building the page is reported as showMs and not as a stall.
    lastTick = run.showMs;
    ticker.start();
    // Waits at most 30 s for both the completion signal and all 40 real covers.
    testsupport::waitUntil([&] { return completed && allCoversLoaded(home); }, 30000);
    // The covers set so far are on screen once the pending paint has run.
    navigation.view()->repaint();
    run.paintedMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    run.longestStallMs = longestStall;
    return run;
}

// The median is the value at index size / 2 after sorting. The worst is the maximum, starting from
// 0.
void print(const char *label, const QList<Run> &results)
{
    auto median = [&](double Run::*field) {
        QList<double> values;
        for (const Run &run : results)
            values << run.*field;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    auto worst = [&](double Run::*field) {
        double value = 0;
        for (const Run &run : results)
            value = std::max(value, run.*field);
        return value;
    };
    std::printf("%s (%lld runs, median / worst):\n", label, static_cast<long long>(results.size()));
    std::printf("  building and showing the page:         %7.1f / %7.1f ms\n", median(&Run::showMs), worst(&Run::showMs));
    std::printf("  strips filled after showing:         %7.1f / %7.1f ms\n", median(&Run::filledMs), worst(&Run::filledMs));
    std::printf("  page complete after the last request: %7.1f / %7.1f ms\n", median(&Run::afterLastRequestMs),
                worst(&Run::afterLastRequestMs));
    std::printf("  all %d covers painted after showing:  %7.1f / %7.1f ms\n", 2 * albumsPerStrip + tabs,
                median(&Run::paintedMs), worst(&Run::paintedMs));
    std::printf("  longest main-thread stall after that: %7.1f / %7.1f ms\n", median(&Run::longestStallMs),
                worst(&Run::longestStallMs));
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("MELODRIFT_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const net::NetworkLifetime network; // its threads end before the application object

    FakeBackendServer server;
    testsupport::FakeAppServices appServices;
    // Set before any home page is built, and shared by every run through appServices.
    appServices.settings().setBool(MainViewController::firstMessageKey, true);
    // Points the backend client in appServices at the fake server.
    server.configure(appServices.backend);
    server.setObjects("FeaturedAlbums", albums(server, "featured", albumsPerStrip, 0, QSize(200, 200)));
    server.setObjects("MoreAlbums", albums(server, "more", albumsPerStrip, 100, QSize(200, 200)));
    server.setObjects("FeaturedTabs", albums(server, "tab", tabs, 200, QSize(284, 144)));
    server.setObjects("FeaturedSlider", albums(server, "slide", 4, 300, QSize(660, 280)));

    QList<Run> cold;
    QList<Run> warm;
    // Cold runs come first, so the warm runs find covers already in the memory cache from the last
    // cold run.
    for (int i = 0; i < runs; ++i)
        cold << measure(appServices, server, true);
    for (int i = 0; i < runs; ++i)
        warm << measure(appServices, server, false);
    print("cold caches (every cover fetched)", cold);
    print("warm memory cache", warm);
    return 0;
}
