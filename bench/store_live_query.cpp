// A library of 100,000 songs: how long a live query takes to open, and how long one import takes
// to reach it. Prints figures; asserts nothing.
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/MelodriftModel.h"
#include "library/model/Song.h"

#include "store/FetchedResultsController.h"
#include "store/FetchedResultsControllerDelegate.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

using store::FetchedResultsController;
using store::FetchRequest;
using store::ManagedObjectContext;
using store::Predicate;

namespace {

// With these counts the library holds 10,000 albums and 2,500 artists, each artist having 4 albums
// of 10 songs; the 25 imports all look up artists that exist.
constexpr int kSongs = 100000;
constexpr int kSongsPerAlbum = 10;
constexpr int kAlbumsPerArtist = 4;
constexpr int kImports = 25;

// Converts the time since start or restart to milliseconds with nanosecond resolution, leaving the
// timer running.
double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Multiplying by 7919 modulo 1000003 spreads consecutive songs across the name order: i = 1 gives
// "Song 0007919", i = 2 gives "Song 0015838". The largest i used, 100024, multiplies to about 792
// million, which still fits in an int.
QString title(int i)
{
    // Scattered so that new rows land all over the sorted list.
    return QStringLiteral("Song %1").arg((i * 7919) % 1000003, 7, 10, QLatin1Char('0'));
}

// Builds the whole library in one background context, saving in batches so that no single save
// carries all 100,000 songs.
void fill(const std::shared_ptr<store::PersistentStoreCoordinator> &coordinator)
{
    ManagedObjectContext context(coordinator, ManagedObjectContext::ConcurrencyType::PrivateQueue);
    const QByteArray cover(60 * 1024, 'c'); // covers are large; lists must never read them
    Artist *artist = nullptr;
    Album *album = nullptr;
    for (int i = 0; i < kSongs; ++i) {
        // This test comes before the album test. Every 40th song is also every 10th song, so each
        // new album is added to an artist that already exists: i = 0 makes artist 0 and album 0,
        // and i = 40 makes artist 1 and album 4.
        if (i % (kSongsPerAlbum * kAlbumsPerArtist) == 0) {
            artist = context.insertNewObject<Artist>("Artist");
            artist->setName(QStringLiteral("Artist %1").arg(i / (kSongsPerAlbum * kAlbumsPerArtist)));
        }
        if (i % kSongsPerAlbum == 0) {
            album = context.insertNewObject<Album>("Album");
            album->setName(QStringLiteral("Album %1").arg(i / kSongsPerAlbum));
            album->setAlbumArt(cover);
            artist->addAlbumsObject(album);
        }
        Song *song = context.insertNewObject<Song>("Song");
        song->setName(title(i));
        song->setDuration(QStringLiteral("3:%1").arg(i % 60, 2, 10, QLatin1Char('0')));
        song->setSongPath(QStringLiteral("/music/%1.mp3").arg(i));
        song->setTrack(i % kSongsPerAlbum + 1);
        song->setYear(QStringLiteral("2013"));
        artist->addSongsObject(song);
        album->addSongsObject(song);
        // Saves after songs 10,000, 20,000 and so on; the save after the loop stores whatever a
        // last partial batch leaves.
        if ((i + 1) % 10000 == 0)
            context.save();
    }
    context.save();
}

// What the importer does for one new file by a known artist: the lookups, the inserts, the save.
void importOne(const std::shared_ptr<store::PersistentStoreCoordinator> &coordinator, int n)
{
    // A fresh context for each import, so each save has to reach the main context through the
    // coordinator.
    ManagedObjectContext context(coordinator, ManagedObjectContext::ConcurrencyType::PrivateQueue);
    const QString path = QStringLiteral("/music/new-%1.mp3").arg(n);
    // The count is thrown away; it stands for the importer's duplicate check and is only timed.
    context.countForFetchRequest(FetchRequest("Song", Predicate::equal("songPath", path)));
    // For n from 0 to 24, n * 97 reaches at most 2328, within artists 0 to 2499, so the result is
    // not empty and front() is an Artist.
    auto artists = context.executeFetchRequest(
        FetchRequest("Artist", Predicate::equal("name", QStringLiteral("Artist %1").arg(n * 97)), {{"name", true}}));
    auto *artist = dynamic_cast<Artist *>(artists->front());
    auto *album = context.insertNewObject<Album>("Album");
    album->setName(QStringLiteral("New album %1").arg(n));
    album->setAlbumArt(QByteArray(60 * 1024, 'n'));
    artist->addAlbumsObject(album);
    context.countForFetchRequest(FetchRequest(
        "Song", Predicate::allOf({Predicate::equal("album.name", album->name()), Predicate::equal("artist.name", artist->name()),
                                  Predicate::equal("duration", QStringLiteral("4:04"))})));
    auto *song = context.insertNewObject<Song>("Song");
    // Numbering past kSongs gives the new songs titles unlike the filled ones, scattered through
    // the sorted list.
    song->setName(title(kSongs + n));
    song->setDuration(QStringLiteral("4:04"));
    song->setSongPath(path);
    artist->addSongsObject(song);
    album->addSongsObject(song);
    context.save();
}

// Counts every object change reported to the songs list, whatever its change type.
class Counter : public store::FetchedResultsControllerDelegate {
public:
    void controllerDidChangeObject(FetchedResultsController &, store::ManagedObject *, store::FetchedResultsChangeType,
                                   std::optional<store::IndexPath>, std::optional<store::IndexPath>) override
    {
        ++changes;
    }
    int changes = 0;
};

// Takes the samples by value so that sorting leaves the caller's vector alone. The median is the
// element at size / 2, the upper middle when the count is even, so it needs at least one sample.
void printStats(const char *what, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    std::printf("  %-52s median %8.3f ms   max %8.3f ms\n", what, samples[samples.size() / 2], samples.back());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("Melodrift.sqlite");
    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(MelodriftModel::create());
    if (!coordinator->addSQLiteStore(path))
        return 1;

    QElapsedTimer timer;
    timer.start();
    fill(coordinator);
    std::printf("Library of %d songs, %d albums, %d artists built in %.0f ms\n", kSongs, kSongs / kSongsPerAlbum,
                kSongs / kSongsPerAlbum / kAlbumsPerArtist, ms(timer));

    ManagedObjectContext main(coordinator);
    timer.restart();
    // The first fetch of all songs pays for reading the file cold; the identical fetch that
    // follows is timed on its own for comparison.
    FetchedResultsController songs(FetchRequest("Song", {}, {{"name", true}}), &main);
    songs.performFetch();
    const double openSongs = ms(timer);
    timer.restart();
    {
        FetchedResultsController again(FetchRequest("Song", {}, {{"name", true}}), &main);
        again.performFetch();
    }
    const double reopenSongs = ms(timer);
    timer.restart();
    FetchedResultsController artists(FetchRequest("Artist", {}, {{"name", true}}), &main);
    artists.performFetch();
    const double openArtists = ms(timer);
    timer.restart();
    FetchedResultsController albums(FetchRequest("Album", {}, {{"name", true}}), &main);
    albums.performFetch();
    const double openAlbums = ms(timer);
    timer.restart();
    // Album 4242 belongs to artist 4242 / 4 = 1060 (integer division), so both conditions hold for
    // one album's 10 songs.
    FetchedResultsController albumSongs(
        FetchRequest("Song", Predicate::equal("album.name", QStringLiteral("Album 4242")) && Predicate::equal("artist.name", QStringLiteral("Artist 1060")),
                     {{"track", true}}),
        &main);
    albumSongs.performFetch();
    const double openAlbumSongs = ms(timer);
    std::printf("Opening a live query:\n");
    std::printf("  %-52s %8.3f ms (%d rows)\n", "all songs by name, first read of the file", openSongs,
                songs.numberOfObjectsInSection(0));
    std::printf("  %-52s %8.3f ms\n", "all songs by name, again", reopenSongs);
    std::printf("  %-52s %8.3f ms (%d rows)\n", "all artists by name", openArtists, artists.numberOfObjectsInSection(0));
    std::printf("  %-52s %8.3f ms (%d rows)\n", "all albums by name", openAlbums, albums.numberOfObjectsInSection(0));
    std::printf("  %-52s %8.3f ms (%d rows)\n", "one album's songs by track", openAlbumSongs,
                albumSongs.numberOfObjectsInSection(0));

    timer.restart();
    int shown = 0;
    // Reads rows 0, 4000, … 76000, spread through the list. Each non-empty name adds one, and main
    // returns 0 only if all 20 do.
    for (int row = 0; row < 20; ++row)
        shown += songs.objectAtIndexPath({0, row * 4000})->valueForKey("name").toString().size() > 0;
    std::printf("  %-52s %8.3f ms\n", "first screen: 20 rows read from the list", ms(timer));

    Counter counter;
    songs.setDelegate(&counter);
    std::vector<double> saveTimes;
    std::vector<double> mergeTimes;
    for (int n = 0; n < kImports; ++n) {
        QElapsedTimer save;
        save.start();
        // The worker is joined at once, so the save time covers starting the thread as well as the
        // whole import, while the main thread only waits.
        std::thread worker([&] { importOne(coordinator, n); });
        worker.join();
        saveTimes.push_back(ms(save));
        // The news of the save is queued for the main thread; take it in here and time it.
        QElapsedTimer merge;
        merge.start();
        main.mergePendingChanges();
        mergeTimes.push_back(ms(merge));
    }
    std::printf("One import (%d runs) with four live queries open on the main thread:\n", kImports);
    printStats("background import: lookups, inserts, save", saveTimes);
    printStats("main thread: take in the save, update the live queries", mergeTimes);
    std::printf("  songs list reported %d insertions; now %d rows\n", counter.changes, songs.numberOfObjectsInSection(0));

    timer.restart();
    // The artist is whichever sits at row 7 when names are sorted as strings. value_or(-1) prints
    // -1 when the count has no value.
    const auto total = main.countForFetchRequest(FetchRequest("Song", Predicate::equal("artist", artists.objectAtIndexPath({0, 7}))));
    std::printf("  %-52s %8.3f ms (%lld)\n", "count of one artist's songs", ms(timer), static_cast<long long>(total.value_or(-1)));
    timer.restart();
    // Case-insensitive, so it matches titles whose seven-digit number starts with 00012: at most
    // 100 numbers, 0001200 to 0001299.
    const auto found = main.executeFetchRequest(
        FetchRequest("Song", Predicate::beginsWith("name", "song 00012", Predicate::CaseInsensitive | Predicate::DiacriticInsensitive),
                     {{"name", true}}));
    std::printf("  %-52s %8.3f ms (%zu found)\n", "file-list search over all songs", ms(timer), found ? found->size() : 0);
    return shown == 20 ? 0 : 1;
}
