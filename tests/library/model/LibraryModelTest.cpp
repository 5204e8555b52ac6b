/*
 * Tests the Melodrift data model on a SQLite file in a temporary directory. Links set from one
 * side must show on the other, both before and after the store is reopened from its file. Deletes
 * must clear links on the objects that stay, names must compare exactly, and the import's and
 * lists' predicates must answer as expected. Genre and song are one to one, and every lookup must
 * use an index. The import helper records files the way the import does, and reopen drops the
 * context so reads come from disk.
 */
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Genre.h"
#include "library/model/MelodriftModel.h"
#include "library/model/Song.h"

#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/ManagedObjectModel.h"
#include "store/PersistentStoreCoordinator.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

using store::FetchRequest;
using store::Predicate;

namespace {

class LibraryModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh file in its own temporary directory, removed along with the
        // fixture.
        path = dir.filePath("Melodrift.sqlite");
        open();
    }

    void open()
    {
        // Every open builds a new coordinator and context; a store that cannot be added fails the
        // test.
        auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(MelodriftModel::create());
        store::Error error;
        ASSERT_TRUE(coordinator->addSQLiteStore(path, &error)) << error.description().toStdString();
        context = std::make_unique<store::ManagedObjectContext>(coordinator);
    }

    void reopen()
    {
        // The old context is released before the same file is opened again, so no cached object or
        // unsaved change survives a reopen.
        context.reset();
        open();
    }

    // The import's way of recording a file: linked from one side only.
    Song *import(const QString &artistName, const QString &albumName, const QString &title, const QString &duration,
                 qint64 track = 1)
    {
        // The artist is found by exact name or created. The album is found by name and that
        // artist, so one album name under two artists makes two albums. Links are set only from
        // the artist and album side; song->artist and album->artist must follow as inverses.
        auto artists = fetch<Artist>("Artist", Predicate::equal("name", artistName), "name");
        Artist *artist = artists.empty() ? context->insertNewObject<Artist>("Artist") : artists.front();
        if (artists.empty())
            artist->setName(artistName);
        auto albums = fetch<Album>("Album", Predicate::equal("name", albumName) && Predicate::equal("artist", artist), "name");
        Album *album = albums.empty() ? context->insertNewObject<Album>("Album") : albums.front();
        if (albums.empty()) {
            album->setName(albumName);
            album->setAlbumArt(QByteArray("cover of ") + albumName.toUtf8());
            artist->addAlbumsObject(album);
        }
        Song *song = context->insertNewObject<Song>("Song");
        song->setName(title);
        song->setDuration(duration);
        song->setSongPath("/music/" + title + ".mp3");
        song->setTrack(track);
        song->setYear("2013");
        artist->addSongsObject(song);
        album->addSongsObject(song);
        return song;
    }

    template <typename T>
    std::vector<T *> fetch(const QString &entity, const Predicate &predicate = {}, const QString &sortKey = {})
    {
        FetchRequest request(entity, predicate);
        if (!sortKey.isEmpty())
            request.sortDescriptors.push_back({sortKey, true});
        std::vector<T *> typed;
        // A failed fetch gives an empty vector. count gives -1 instead, so a failure cannot pass
        // for zero.
        for (store::ManagedObject *object : context->executeFetchRequest(request).value_or(std::vector<store::ManagedObject *>()))
            typed.push_back(dynamic_cast<T *>(object));
        return typed;
    }

    qint64 count(const QString &entity, const Predicate &predicate = {})
    {
        return context->countForFetchRequest(FetchRequest(entity, predicate)).value_or(-1);
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<store::ManagedObjectContext> context;
};

QStringList names(const std::vector<Song *> &songs)
{
    QStringList list;
    for (const Song *song : songs)
        list << song->name();
    return list;
}

} // namespace

TEST_F(LibraryModelTest, LinksMadeFromOneSideShowOnTheOtherAfterReopening)
{
    Song *song = import("Unknown Artist", "Unknown Album", "Unknown Title", "3:05", 0);
    ASSERT_NE(song, nullptr);
    ASSERT_NE(song->artist(), nullptr);
    ASSERT_NE(song->album(), nullptr);
    // The album's artist was never set directly; it follows from addAlbumsObject.
    EXPECT_EQ(song->album()->artist(), song->artist());
    ASSERT_TRUE(context->save());
    reopen();

    auto songs = fetch<Song>("Song");
    ASSERT_EQ(songs.size(), 1u);
    Song *stored = songs.front();
    EXPECT_EQ(stored->name(), "Unknown Title");
    EXPECT_EQ(stored->duration(), "3:05");
    EXPECT_EQ(stored->songPath(), "/music/Unknown Title.mp3");
    EXPECT_EQ(stored->track(), 0);
    EXPECT_EQ(stored->year(), "2013");
    EXPECT_EQ(stored->genre(), nullptr);
    Artist *artist = stored->artist();
    Album *album = stored->album();
    ASSERT_TRUE(artist && album);
    EXPECT_EQ(artist->name(), "Unknown Artist");
    EXPECT_EQ(album->albumArt(), QByteArray("cover of Unknown Album"));
    // The blurred image was never set and reads back as empty bytes.
    EXPECT_EQ(album->blurriedImage(), QByteArray());
    EXPECT_EQ(album->artist(), artist);
    EXPECT_EQ(artist->albums(), std::vector<Album *>{album});
    EXPECT_EQ(artist->songs(), std::vector<Song *>{stored});
    EXPECT_EQ(album->songs(), std::vector<Song *>{stored});
}

TEST_F(LibraryModelTest, DeletingASongLeavesNoDanglingLinkOnTheObjectsThatStay)
{
    Song *first = import("Ann", "Blue", "One", "3:05", 1);
    import("Ann", "Blue", "Two", "4:00", 2);
    ASSERT_TRUE(context->save());
    Album *album = first->album();
    Artist *artist = first->artist();
    // Even before the save, the deletion takes the song out of the album's and the artist's sets,
    // and a count fetch sees one song.
    context->deleteObject(first);
    EXPECT_EQ(names(album->songs()), QStringList{"Two"});
    EXPECT_EQ(names(artist->songs()), QStringList{"Two"});
    EXPECT_EQ(count("Song", Predicate::equal("album", album)), 1);
    ASSERT_TRUE(context->save());
    reopen();
    auto albums = fetch<Album>("Album");
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(names(albums.front()->songs()), QStringList{"Two"});
    EXPECT_EQ(names(albums.front()->artist()->songs()), QStringList{"Two"});

    // The album goes too: its last song keeps no link to it.
    Song *last = albums.front()->songs().front();
    // Deleting the album nulls the song's link, and the null is still there after a reopen.
    context->deleteObject(albums.front());
    EXPECT_EQ(last->album(), nullptr);
    ASSERT_TRUE(context->save());
    reopen();
    EXPECT_EQ(fetch<Song>("Song").front()->album(), nullptr);
}

TEST_F(LibraryModelTest, NamesAreComparedExactly)
{
    import("Abba", "Gold", "One", "3:05");
    import("ABBA", "Gold", "One", "3:05");
    import("Abba", "gold", "Two", "3:06");
    ASSERT_TRUE(context->save());
    // "Abba" and "ABBA" make two artists. "Gold" and "gold" under Abba are two albums, and ABBA's
    // "Gold" makes three.
    EXPECT_EQ(count("Artist"), 2);
    EXPECT_EQ(count("Album"), 3);
    EXPECT_EQ(count("Artist", Predicate::equal("name", QString("abba"))), 0);
    // The same album name under two artists is two albums.
    EXPECT_EQ(count("Album", Predicate::equal("name", QString("Gold"))), 2);
}

TEST_F(LibraryModelTest, TheLookupsOfTheImportAndTheListsAnswer)
{
    import("Ann", "Blue", "B side", "4:00", 2);
    import("Ann", "Blue", "A side", "3:05", 1);
    import("Bo", "Blue", "Other", "3:05", 1);
    // This artist's only album has no songs and no name, so counting albums with songs must give
    // 0.
    Artist *lonely = context->insertNewObject<Artist>("Artist");
    lonely->setName("Lonely");
    lonely->addAlbumsObject(context->insertNewObject<Album>("Album")); // an album without songs
    ASSERT_TRUE(context->save());
    Artist *ann = fetch<Artist>("Artist", Predicate::equal("name", QString("Ann"))).front();

    // The duplicate test of the import.
    EXPECT_EQ(count("Song", Predicate::allOf({Predicate::equal("album.name", QString("Blue")),
                                              Predicate::equal("artist.name", QString("Ann")),
                                              Predicate::equal("duration", QString("3:05"))})),
              1);
    // One album's songs in track order.
    EXPECT_EQ(names(fetch<Song>("Song",
                                Predicate::equal("album.name", QString("Blue")) && Predicate::equal("artist.name", QString("Ann")),
                                "track")),
              (QStringList{"A side", "B side"}));
    // The artist row's counts: albums with songs, and songs.
    EXPECT_EQ(count("Album", Predicate::countNotEqual("songs", 0) && Predicate::equal("artist", ann)), 1);
    EXPECT_EQ(count("Album", Predicate::countNotEqual("songs", 0) && Predicate::equal("artist", lonely)), 0);
    EXPECT_EQ(count("Song", Predicate::equal("artist", ann)), 2);
    // The file list's search.
    EXPECT_EQ(names(fetch<Song>("Song", Predicate::beginsWith("name", "a", Predicate::CaseInsensitive | Predicate::DiacriticInsensitive))),
              QStringList{"A side"});
    // The genre list finds nothing.
    EXPECT_EQ(count("Genre"), 0);
}

TEST_F(LibraryModelTest, GenreAndSongAreOneToOne)
{
    Song *first = import("Ann", "Blue", "One", "3:05");
    Song *second = import("Ann", "Blue", "Two", "3:06");
    Genre *genre = context->insertNewObject<Genre>("Genre");
    genre->setName("Jazz");
    // Setting the link from either side moves it: giving Jazz to the second song takes it from the
    // first.
    genre->setSongs(first);
    EXPECT_EQ(first->genre(), genre);
    second->setGenre(genre);
    EXPECT_EQ(genre->songs(), second);
    EXPECT_EQ(first->genre(), nullptr);
}

TEST_F(LibraryModelTest, EveryLookupHasAnIndex)
{
    // The context is dropped before sqlite opens the file directly.
    context.reset();
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    struct Case {
        const char *lookup;
        const char *sql;
        const char *index;
    };
    const Case cases[] = {
        {"a known file", "SELECT id FROM Song AS t0 WHERE t0.songPath = 'x'", "Song_songPath"},
        {"an artist by name", "SELECT id FROM Artist AS t0 WHERE t0.name = 'x' ORDER BY t0.name", "Artist_name"},
        {"an album by name and artist", "SELECT id FROM Album AS t0 WHERE t0.name = 'x' AND t0.artist = 1",
         "Album_name_artist"},
        {"the duplicate test",
         "SELECT t0.id FROM Song AS t0 LEFT JOIN Album AS h0 ON h0.id = t0.album LEFT JOIN Artist AS h1 ON "
         "h1.id = t0.artist WHERE h0.name = 'x' AND h1.name = 'y' AND t0.duration = '3:05'",
         "Song_album_track"},
        {"the songs of an artist", "SELECT count(*) FROM Song AS t0 WHERE t0.artist = 1", "Song_artist_link"},
        {"the songs of an album", "SELECT id FROM Song AS t0 WHERE t0.album = 1", "Song_album_"},
        {"the file list", "SELECT id, name FROM Song AS t0 ORDER BY t0.name, t0.id", "Song_name"},
    };
    for (const Case &c : cases) {
        QString plan;
        // EXPLAIN QUERY PLAN returns one row per step. The callback appends the last column, the
        // step's text, and returns 0 to keep going.
        sqlite3_exec(
            db, (QByteArray("EXPLAIN QUERY PLAN ") + c.sql).constData(),
            [](void *text, int columns, char **values, char **) {
                *static_cast<QString *>(text) += QString::fromUtf8(values[columns - 1]) + "\n";
                return 0;
            },
            &plan, nullptr);
        // Each lookup's plan text must name its expected index.
        EXPECT_TRUE(plan.contains(c.index)) << c.lookup << ":\n" << plan.toStdString();
    }
    sqlite3_close(db);
}
