// The library lists over 100,000 songs (10,000 albums with covers, 1,000 artists): the time from
// opening each list to its first screen painted, cold and warm; file-list search keystrokes to
// painted results; and one import of 10 songs reaching the four open lists. Prints figures;
// asserts nothing. Run headless: QT_QPA_PLATFORM=offscreen build/bench/library_lists
#include "library/lists/AlbumTableController.h"
#include "library/lists/ArtistTableController.h"
#include "library/lists/FileTableController.h"
#include "library/lists/SongTableController.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/MelodriftModel.h"
#include "library/model/Song.h"

#include "net/NetworkLifetime.h"
#include "store/FetchedResultsController.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"
#include "ui/SearchBar.h"
#include "support/FakeAppServices.h"
#include "ui/TableView.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <thread>

namespace {

// 1,000 artists × 10 albums × 10 songs gives 100,000 songs in all.
constexpr int kArtists = 1000;
constexpr int kAlbumsPerArtist = 10;
constexpr int kSongsPerAlbum = 10;
constexpr int kSongs = kArtists * kAlbumsPerArtist * kSongsPerAlbum;

// 28 syllables, read as base-28 digits by title().
const char *const kSyllables[] = {"ab", "abc", "al", "an", "ba", "be", "ca", "da", "el", "en", "fa", "ga", "ha", "in",
                                  "jo", "ka", "la", "ma", "na", "or", "pa", "ra", "sa", "ta", "ul", "va", "wa", "za"};

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Word-like titles spread over the alphabet, so that a typed prefix finds a realistic share.
QString title(int i)
{
    // Multiplying by 2654435761 modulo 2^32 scatters consecutive numbers. Three base-28 digits of
    // the product then pick the syllables. For i = 1: x % 28 = 5 gives "be", then 25 gives "va",
    // then 27 gives "za", so the title is "Bevaza 1". For i = 0 it is "Ababab 0".
    constexpr int count = int(std::size(kSyllables));
    quint32 x = quint32(i) * 2654435761u;
    QString name;
    for (int part = 0; part < 3; ++part) {
        name += QString::fromLatin1(kSyllables[x % count]);
        x /= count;
    }
    // Only the first letter is capitalised. The number suffix keeps every title unique even when
    // syllables repeat.
    name[0] = name[0].toUpper();
    return name + QStringLiteral(" %1").arg(i);
}

// A 160 px JPEG with a hue-tinted background and a darker centre square. Each seed gives different
// colours.
QByteArray cover(int seed)
{
    QImage image(160, 160, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 160, 200));
    // The temporary painter ends with this statement, before the image is saved.
    QPainter(&image).fillRect(40, 40, 80, 80, QColor::fromHsv(seed * 91 % 360, 200, 120));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Builds the library in a private-queue context. Artists are named "Artist (a × 7919) mod 100003",
// so names do not follow insertion order.
void fill(const std::shared_ptr<store::PersistentStoreCoordinator> &coordinator)
{
    store::ManagedObjectContext context(coordinator, store::ManagedObjectContext::ConcurrencyType::PrivateQueue);
    int n = 0;
    for (int a = 0; a < kArtists; ++a) {
        auto *artist = context.insertNewObject<Artist>("Artist");
        artist->setName(QStringLiteral("Artist %1").arg((a * 7919) % 100003));
        for (int b = 0; b < kAlbumsPerArtist; ++b) {
            auto *album = context.insertNewObject<Album>("Album");
            // The title numbers start at 500000, so album titles never share a number with song
            // titles, which use 0 to 99,999.
            album->setName(title(a * kAlbumsPerArtist + b + 500000));
            album->setAlbumArt(cover(a * kAlbumsPerArtist + b));
            album->setArtist(artist);
            for (int s = 0; s < kSongsPerAlbum; ++s, ++n) {
                auto *song = context.insertNewObject<Song>("Song");
                song->setName(title(n));
                song->setDuration(QStringLiteral("3:%1").arg(n % 60, 2, 10, QLatin1Char('0')));
                song->setSongPath(QStringLiteral("/music/%1.mp3").arg(n));
                song->setTrack(s + 1);
                song->setAlbum(album);
                song->setArtist(artist);
            }
        }
        // Saves after every 100 artists, that is every 10,000 songs, and once more after the loop
        // for the remainder.
        if ((a + 1) % 100 == 0)
            context.save();
    }
    context.save();
}

// Opens a list at the phone size and paints its first screen.
template <typename List>
std::pair<std::unique_ptr<List>, double> openAndPaint(store::ManagedObjectContext &context, QImage &canvas)
{
    QElapsedTimer timer;
    timer.start();
    // Lists with no application about: no player, no rescan.
    static testsupport::FakeAppServices services;
    auto list = std::make_unique<List>(services);
    list->setManagedObjectContext(&context);
    list->view()->resize(320, 519);
    list->view()->render(&canvas);
    return {std::move(list), ms(timer)};
}

template <typename List>
void timeOpening(const char *name, store::ManagedObjectContext &context, QImage &canvas)
{
    // The cold list is still alive while the warm one opens. The row count printed is section 0 of
    // the cold list.
    auto [cold, coldMs] = openAndPaint<List>(context, canvas);
    auto [warm, warmMs] = openAndPaint<List>(context, canvas);
    std::printf("  %-10s cold %8.2f ms   warm %8.2f ms   (%d rows)\n", name, coldMs, warmMs,
                cold->tableView()->numberOfRowsInSection(0));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const net::NetworkLifetime network; // its threads end before the application object
    QTemporaryDir dir;
    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(MelodriftModel::create());
    // The program exits with 1 if the SQLite store cannot be added.
    if (!coordinator->addSQLiteStore(dir.filePath("Melodrift.sqlite")))
        return 1;
    QElapsedTimer timer;
    timer.start();
    fill(coordinator);
    std::printf("Library of %d songs, %d albums, %d artists built in %.0f ms\n", kSongs, kArtists * kAlbumsPerArtist,
                kArtists, ms(timer));

    store::ManagedObjectContext main(coordinator);
    QImage canvas(320, 519, QImage::Format_ARGB32_Premultiplied);
    std::printf("The song list's live query alone:\n");
    // Alternates no batching (0) and batches of 100, twice each, over songs sorted by name
    // ascending. "first rows" is the time to performFetch. Reading the last row, index 99,999,
    // then forces the whole result.
    for (const int batch : {0, 100, 0, 100}) {
        store::FetchRequest request("Song", {}, {{"name", true}});
        request.fetchBatchSize = batch;
        timer.restart();
        store::FetchedResultsController results(request, &main);
        results.performFetch();
        const double first = ms(timer);
        results.objectAtIndexPath({0, kSongs - 1});
        std::printf("  batch %3d: first rows %8.2f ms, whole result %8.2f ms\n", batch, first, ms(timer));
    }
    std::printf("Opening a list and painting its first screen (320 x 519):\n");
    timeOpening<ArtistTableController>("artists", main, canvas);
    timeOpening<AlbumTableController>("albums", main, canvas);
    timeOpening<SongTableController>("songs", main, canvas);
    timeOpening<FileTableController>("files", main, canvas);

    // These four lists stay open to the end, so the search and import steps below act on them.
    auto [artists, a] = openAndPaint<ArtistTableController>(main, canvas);
    auto [albums, b] = openAndPaint<AlbumTableController>(main, canvas);
    auto [songs, c] = openAndPaint<SongTableController>(main, canvas);
    auto [files, d] = openAndPaint<FileTableController>(main, canvas);
    // What the event loop does right after the first paint: the rest of each result comes in.
    timer.restart();
    QCoreApplication::processEvents();
    std::printf("The rest of the four open lists read after their first paint: %.2f ms\n", ms(timer));

    std::printf("File-list search, keystroke to painted results:\n");
    timer.restart();
    // The signal is emitted directly, as entering the search field would.
    emit files->searchBar()->editingBegan();
    std::printf("  %-10s %8.2f ms\n", "(entering the field: the names are read)", ms(timer));
    // Typing a, ab, abc and deleting back to the empty string, with each step rendered and its row
    // count printed.
    for (const char *text : {"a", "ab", "abc", "ab", "a", ""}) {
        timer.restart();
        files->searchBar()->setText(QString::fromLatin1(text));
        files->view()->render(&canvas);
        std::printf("  %-10s %8.2f ms   (%d results)\n", text[0] ? text : "(cleared)", ms(timer),
                    files->tableView()->numberOfRowsInSection(0));
    }

    std::printf("One import of 10 songs reaching the four open lists (each repainted):\n");
    for (int round = 0; round < 5; ++round) {
        // Each round imports on a thread of its own with a private-queue context, saving through
        // the shared coordinator.
        std::thread worker([&] {
            store::ManagedObjectContext background(coordinator,
                                                   store::ManagedObjectContext::ConcurrencyType::PrivateQueue);
            auto found = background.executeFetchRequest(
                store::FetchRequest("Artist", store::Predicate::equal("name", QStringLiteral("Artist %1").arg(round * 7919))));
            auto *artist = found && !found->empty() ? dynamic_cast<Artist *>(found->front()) : nullptr;
            auto *album = background.insertNewObject<Album>("Album");
            album->setName(title(900000 + round));
            album->setArtist(artist);
            for (int s = 0; s < 10; ++s) {
                auto *song = background.insertNewObject<Song>("Song");
                song->setName(title(kSongs + round * 10 + s));
                song->setSongPath(QStringLiteral("/music/new-%1-%2.mp3").arg(round).arg(s));
                song->setAlbum(album);
                song->setArtist(artist);
            }
            background.save();
        });
        // The join ensures the background save has finished before the main context merges it.
        worker.join();
        timer.restart();
        // Applies the background save to the main context. The second figure adds rendering all
        // four open lists.
        main.mergePendingChanges();
        const double applied = ms(timer);
        for (auto *list : {static_cast<ui::TableViewController *>(artists.get()),
                           static_cast<ui::TableViewController *>(albums.get()),
                           static_cast<ui::TableViewController *>(songs.get()),
                           static_cast<ui::TableViewController *>(files.get())})
            list->view()->render(&canvas);
        std::printf("  round %d: applied %8.2f ms, applied and painted %8.2f ms\n", round + 1, applied, ms(timer));
    }
    return 0;
}
