// The album search and the album page against a fake catalogue on 127.0.0.1: how long from the
// search button to 40 painted rows, and from the answer leaving the server to the painted rows;
// how long from opening an album page to its header painted in the cover's colours, and from the
// cover leaving the server to that paint; and the main thread's longest stall meanwhile. The fake
// server runs on the main thread, so "leaving the server" is an upper bound of the arrival.
// Prints the figures; nothing is asserted.
#include "catalogue/AlbumPageHeaderView.h"
#include "catalogue/AlbumSearchController.h"
#include "catalogue/AlbumViewController.h"
#include "catalogue/CatalogueSettings.h"

#include "foundation/Settings.h"
#include "net/ImageLoader.h"
#include "net/NetworkLifetime.h"
#include "support/FakeAppServices.h"
#include "support/FakeHttpServer.h"
#include "support/Wait.h"
#include "ui/NavigationController.h"
#include "ui/SearchBar.h"
#include "ui/Window.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using testsupport::FakeHttpServer;
using testsupport::FakeResponse;
using testsupport::waitUntil;

namespace {

// Number of albums the fake search answers with. Each one gets its own cover route in main, so a
// search run fetches up to 40 separate JPEGs.
constexpr int hits = 40;
// Each run does one album search and one album page. The median that print takes is at index 10 /
// 2 = 5, so it is the higher of the two middle values.
constexpr int runs = 10;

// Makes a square JPEG in memory: a base hue from the index, then 12 rectangles in other hues. For
// index 3 the base hue is 111. Search covers are 200 px and album-page covers 400 px.
QByteArray coverJpeg(int index, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((index * 37) % 360, 170, 190));
    QPainter painter(&image);
    for (int i = 0; i < 12; ++i)
        painter.fillRect(QRect((i * 53) % side, (i * 97) % side, side / 5, side / 7), QColor::fromHsv((i * 61) % 360, 200, 230));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

FakeResponse answer(const QJsonArray &results)
{
    // The body is compact JSON whose only key, "response", holds the given array.
    return FakeResponse::text(QJsonDocument(QJsonObject{{"response", results}}).toJson(QJsonDocument::Compact));
}

// Milliseconds since the clock started, and the main thread's longest gap between 1 ms ticks.
class StallWatch {
public:
    // The clock starts when the object is built and last_ starts at 0, so the first gap is counted
    // from construction. Ticks fire only while the event loop runs, as inside waitUntil, so any
    // busy stretch of the main thread shows up as one long gap.
    StallWatch()
    {
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            const double now = ms();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        // The clock is started before the ticker, so ms() is already valid at the first timeout.
        clock_.start();
        ticker_.start();
    }
    double ms() const { return double(clock_.nsecsElapsed()) / 1e6; }
    double longestStall() const { return longest_; }

private:
    QElapsedTimer clock_;
    QTimer ticker_;
    double last_ = 0;
    double longest_ = 0;
};

// The time of the first paint of a widget after it is armed.
class PaintWatch : public QObject {
public:
    // Does not own the widget. The StallWatch it keeps a reference to must outlive it.
    PaintWatch(QWidget *widget, const StallWatch &clock)
        : clock_(clock)
    {
        widget->installEventFilter(this);
    }
    void arm() { armed_ = true; }
    double paintedAt() const { return paintedAt_; }

protected:
    // Records only the first paint after arm(), and later paints are ignored. It returns false so
    // the widget still handles the paint.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (armed_ && paintedAt_ < 0 && event->type() == QEvent::Paint)
            paintedAt_ = clock_.ms();
        return false;
    }

private:
    const StallWatch &clock_;
    bool armed_ = false;
    // A value of -1 means no armed paint has been seen; callers test paintedAt() >= 0.
    double paintedAt_ = -1;
};

// total runs from the start of the action to the paint. afterServer runs from the moment the
// server saw the request to that same paint. stall is the longest tick gap in the run.
struct Figures {
    double total = 0;
    double afterServer = 0;
    double stall = 0;
};

// The catalogue of a run's services is the fake server.
void useAsCatalogue(foundation::Settings &settings, const FakeHttpServer &server)
{
    // Both base URLs point at the fake server, so search requests and album requests are both
    // answered by its routes.
    settings.setString(CatalogueSettings::catalogueBaseURLKey, server.baseAddress());
    settings.setString(CatalogueSettings::albumSearchBaseURLKey, server.baseAddress());
}

// Each run builds fresh services and empties the memory cache and the disk image directory, so
// every cover is fetched again.
Figures searchRun(FakeHttpServer &server, int run)
{
    testsupport::FakeAppServices services;
    useAsCatalogue(services.settings(), server);
    services.images.clearMemory();
    QDir(net::ImageLoader::defaultDiskDirectory()).removeRecursively();
    AlbumSearchController screen(services);
    ui::NavigationController navigation(&screen);
    ui::Window window;
    window.setRootViewController(&navigation);
    window.resize(320, 568);
    window.show();
    // The predicate is never true, so this just runs the event loop for 50 ms and lets the window
    // show and paint before timing starts.
    waitUntil([] { return false; }, 50);

    // The clock is made after that settling, so the first show does not count as a stall.
    StallWatch clock;
    double answeredAt = 0;
    // Matches the request for the "/app/zEziroz.php" route set up in main. It records when the
    // server received the search request, which is where afterServer starts.
    auto connection = QObject::connect(&server, &FakeHttpServer::requestReceived, [&](const QByteArray &line) {
        if (line.contains("zEziroz"))
            answeredAt = clock.ms();
    });
    PaintWatch rows(screen.table()->viewport(), clock);
    bool finished = false;
    // Rows are armed only once the search has finished, so a paint of the table before its results
    // arrive is not counted.
    QObject::connect(&screen, &AlbumSearchController::searchFinished, [&] {
        finished = true;
        rows.arm();
    });
    // The query text differs from run to run, for example "run 3".
    screen.searchBar()->setText(QStringLiteral("run %1").arg(run));
    const double start = clock.ms();
    screen.searchBarSearchButtonClicked(*screen.searchBar());
    // Waits at most 30 s. If no armed paint comes, paintedAt() stays -1 and the figures for this
    // run come out negative.
    waitUntil([&] { return finished && rows.paintedAt() >= 0; }, 30000);
    // The server outlives this run and the lambda captures locals by reference, so the connection
    // must go before they do.
    QObject::disconnect(connection);
    return {rows.paintedAt() - start, rows.paintedAt() - answeredAt, clock.longestStall()};
}

Figures albumRun(FakeHttpServer &server, int run)
{
    testsupport::FakeAppServices services;
    useAsCatalogue(services.settings(), server);
    services.images.clearMemory();
    QDir(net::ImageLoader::defaultDiskDirectory()).removeRecursively();
    // Each run has its own cover path, such as "/covers/album-3.jpg", so its cover is never
    // already served or cached from an earlier run.
    const QString coverPath = QStringLiteral("/covers/album-%1.jpg").arg(run);
    server.route(coverPath, FakeResponse::text(coverJpeg(run, 400), "image/jpeg"));
    QJsonArray tracks;
    for (int i = 0; i < 12; ++i) {
        // All 12 tracks carry the same 400 px cover URL.
        tracks.append(QJsonObject{{"trackName", QStringLiteral("Track %1").arg(i + 1)},
                                  {"artistName", "Artist"},
                                  {"albumName", "Album"},
                                  {"img400x400", server.url(coverPath).toString()},
                                  {"releaseDate", "2014-03-17T07:00:00Z"},
                                  {"genre", "Pop"},
                                  {"copyright", "2014 Label"}});
    }
    server.route("/app/albumTracks.php", answer(tracks));

    // A plain root controller, so the album page is pushed on top of it as it would be from
    // another screen.
    ui::ViewController opener;
    ui::NavigationController navigation(&opener);
    ui::Window window;
    window.setRootViewController(&navigation);
    window.resize(320, 568);
    window.show();
    waitUntil([] { return false; }, 50);

    StallWatch clock;
    double coverSentAt = 0;
    auto connection = QObject::connect(&server, &FakeHttpServer::requestReceived, [&](const QByteArray &line) {
        if (line.contains(coverPath.toUtf8()))
            coverSentAt = clock.ms();
    });
    // Ownership of the page passes to the navigation controller on push. shown stays valid for as
    // long as navigation lives.
    auto page = std::make_unique<AlbumViewController>(services);
    page->setSentAlbumID(QString::number(run));
    AlbumViewController *shown = page.get();
    std::unique_ptr<PaintWatch> header;
    // The watch is created only when the header is ready. update() asks for a fresh paint, so the
    // armed watch sees one even if the header had painted before the signal.
    QObject::connect(shown, &AlbumViewController::headerReady, [&] {
        header = std::make_unique<PaintWatch>(shown->headerView(), clock);
        header->arm();
        shown->headerView()->update();
    });
    const double start = clock.ms();
    navigation.pushViewController(std::move(page), false);
    // header stays null until headerReady, so the predicate checks for it before reading its paint
    // time.
    waitUntil([&] { return header && header->paintedAt() >= 0; }, 30000);
    QObject::disconnect(connection);
    return {header->paintedAt() - start, header->paintedAt() - coverSentAt, clock.longestStall()};
}

void print(const char *label, const char *afterServer, QList<Figures> results)
{
    // Copies one field from every run, sorts the values and returns the median and the largest.
    // With 10 runs these are the sixth-smallest value and the maximum.
    auto column = [&](double Figures::*field) {
        QList<double> values;
        for (const Figures &figures : results)
            values << figures.*field;
        std::sort(values.begin(), values.end());
        return std::pair{values[values.size() / 2], values.last()};
    };
    const auto [total, totalWorst] = column(&Figures::total);
    const auto [after, afterWorst] = column(&Figures::afterServer);
    const auto [stall, stallWorst] = column(&Figures::stall);
    std::printf("%s (%lld runs, median / worst):\n", label, static_cast<long long>(results.size()));
    std::printf("  in all:                          %7.1f / %7.1f ms\n", total, totalWorst);
    std::printf("  %-32s %7.1f / %7.1f ms\n", afterServer, after, afterWorst);
    std::printf("  longest main-thread stall:       %7.1f / %7.1f ms\n", stall, stallWorst);
}

} // namespace

int main(int argc, char **argv)
{
    // Settings and caches go under a temporary home, so runs do not touch a real one. The
    // offscreen platform is used unless one is already set.
    QTemporaryDir home;
    qputenv("MELODRIFT_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const net::NetworkLifetime network; // its threads end before the application object

    FakeHttpServer server;
    QJsonArray albums;
    // Album IDs are 5000 to 5039 and every hit has its own 200 px cover route.
    for (int i = 0; i < hits; ++i) {
        const QString path = QStringLiteral("/covers/hit-%1.jpg").arg(i);
        server.route(path, FakeResponse::text(coverJpeg(i, 200), "image/jpeg"));
        albums.append(QJsonObject{{"albumName", QStringLiteral("Album %1").arg(i)},
                                  {"artist", QStringLiteral("Artist %1").arg(i)},
                                  {"img200x200", server.url(path).toString()},
                                  {"albumId", QString::number(5000 + i)},
                                  {"genre", "Pop"}});
    }
    server.route("/app/zEziroz.php", answer(albums));

    QList<Figures> search;
    QList<Figures> album;
    // Search and album runs alternate on the one server, whose routes persist across runs.
    for (int run = 0; run < runs; ++run) {
        search << searchRun(server, run);
        album << albumRun(server, run);
    }
    print("album search, 40 hits: search button to painted rows", "answer sent to painted rows:", search);
    print("album page: opening to the header painted in the cover's colours", "cover sent to header painted:", album);
    return 0;
}
