/*
 * Imports single files through LibraryImport into a test store and checks what gets recorded. The
 * checks cover Artist, Album and Song objects linked both ways; an album's cover, colours and
 * blurred image; placeholders for untagged files; which files and copies are left out; how a moved
 * file's song follows it; exact name matching; entity counts; and that reading a file opens it
 * only once. Each test writes fixtures into a Folder, imports them one at a time, then fetches
 * from the store.
 */
#include "LibraryStore.h"
#include "TestFiles.h"
#include "foundation/KeyedArchive.h"
#include "foundation/Log.h"
#include "library/AlbumArtwork.h"
#include "library/ImportGate.h"
#include "library/LibraryImport.h"
#include "support/FileOpenCounter.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QStringList>

#include <mutex>

using store::ManagedObject;
using store::Predicate;
using testfiles::Folder;
using testfiles::LibraryStore;
using testsupport::Mp3Fixture;
using testsupport::Mp3Spec;

namespace {

class LibraryImportTest : public ::testing::Test {
protected:
    // Each call builds a fresh LibraryImport on the main context with the fixture's gate, so
    // nothing but the store carries over from one import to the next.
    void import(const QString &path)
    {
        LibraryImport(*library.context, gate).preformFileImportWithFile(path);
    }

    QString text(ManagedObject *object, const char *key) { return object->valueForKey(key).toString(); }

    LibraryStore library;
    Folder folder;
    ImportGate gate;
};

// 185 seconds gives the duration "3:05". The solid cover of one known colour lets the extracted
// colours be checked against it.
const Mp3Spec blueSong{.seconds = 185, .title = "Blue Song", .artist = "The Band", .album = "Colours", .year = 2013,
                       .track = 2, .genre = "Rock", .coverImage = Mp3Fixture::solidImage(64, QColor(20, 30, 200))};

} // namespace

TEST_F(LibraryImportTest, newArtistRecordsArtistAlbumAndSongLinkedBothWays)
{
    import(folder.mp3("blue.mp3", blueSong));

    const auto artists = library.fetch("Artist");
    const auto albums = library.fetch("Album");
    const auto songs = library.fetch("Song");
    ASSERT_EQ(artists.size(), 1u);
    ASSERT_EQ(albums.size(), 1u);
    ASSERT_EQ(songs.size(), 1u);
    ManagedObject *song = songs[0];
    EXPECT_EQ(text(artists[0], "name"), "The Band");
    EXPECT_EQ(text(albums[0], "name"), "Colours");
    EXPECT_EQ(text(song, "name"), "Blue Song");
    EXPECT_EQ(song->valueForKey("track").toLongLong(), 2);
    EXPECT_EQ(text(song, "year"), "2013");
    EXPECT_EQ(text(song, "duration"), "3:05");
    EXPECT_EQ(text(song, "songPath"), folder.path("blue.mp3"));
    EXPECT_EQ(song->objectForKey("artist"), artists[0]);
    EXPECT_EQ(song->objectForKey("album"), albums[0]);
    EXPECT_EQ(albums[0]->objectForKey("artist"), artists[0]);
    EXPECT_EQ(artists[0]->objectsForKey("songs"), songs);

    // The album keeps the embedded cover's bytes unchanged. Its colours are archived as seven, the
    // first within 6 per channel of the cover's solid colour, and a blurred image is stored from
    // the cover.
    EXPECT_EQ(albums[0]->valueForKey("albumArt").toByteArray(), Mp3Fixture::coverBytes(blueSong));
    const QList<QColor> colors = foundation::KeyedArchive::unarchiveColors(albums[0]->valueForKey("colors").toByteArray());
    ASSERT_EQ(colors.size(), 7);
    EXPECT_NEAR(colors[0].red(), 20, 6);
    EXPECT_NEAR(colors[0].green(), 30, 6);
    EXPECT_NEAR(colors[0].blue(), 200, 6);
    EXPECT_FALSE(albums[0]->valueForKey("blurriedImage").toByteArray().isEmpty());
}

TEST_F(LibraryImportTest, knownArtistNewAlbumThenKnownAlbum)
{
    import(folder.mp3("1.mp3", blueSong));
    // Same artist with a new album name: the existing artist is found and a second album is made.
    Mp3Spec otherAlbum = blueSong;
    otherAlbum.album = "Shapes";
    otherAlbum.coverImage = Mp3Fixture::solidImage(64, Qt::red);
    import(folder.mp3("2.mp3", otherAlbum));
    ASSERT_EQ(library.fetch("Artist").size(), 1u);
    ASSERT_EQ(library.fetch("Album").size(), 2u);

    // Capture starts after the first two imports, so the album-object line that is counted once
    // belongs to the third import alone.
    testsupport::LogCapture log;
    Mp3Spec sameAlbum = blueSong;
    sameAlbum.title = "Another Song";
    sameAlbum.seconds = 200;
    // This file gives an existing album a different cover. The check below shows that the album
    // keeps its first cover.
    sameAlbum.coverImage = Mp3Fixture::solidImage(64, Qt::green);
    import(folder.mp3("3.mp3", sameAlbum));

    const auto colours = library.fetch("Album", Predicate::equal("name", QString("Colours")));
    ASSERT_EQ(colours.size(), 1u);
    const auto songs = colours[0]->objectsForKey("songs");
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(text(songs[1], "name"), "Another Song");
    EXPECT_EQ(songs[1]->objectForKey("artist"), colours[0]->objectForKey("artist"));
    EXPECT_EQ(colours[0]->valueForKey("albumArt").toByteArray(), Mp3Fixture::coverBytes(blueSong))
        << "an album keeps the cover of the file that created it";
    const QStringList lines = log.lines();
    EXPECT_TRUE(lines.contains("Album exists..will try to add song to album"));
    EXPECT_EQ(lines.filter("This is my album object === ").size(), 1);
    EXPECT_EQ(library.fetch("Song").size(), 3u);
}

TEST_F(LibraryImportTest, duplicateTestComparesTitleAlbumArtistAndDuration)
{
    import(folder.mp3("original.mp3", blueSong));
    import(folder.mp3("second download.mp3", blueSong));
    EXPECT_EQ(library.fetch("Song").size(), 1u) << "a second copy of a song is not recorded";

    // A different title alone, with the same length, album and artist, is enough to make a new
    // song.
    Mp3Spec sameLengthOtherTitle = blueSong;
    sameLengthOtherTitle.title = "Same Length, Other Song";
    import(folder.mp3("other.mp3", sameLengthOtherTitle));
    EXPECT_EQ(library.fetch("Song").size(), 2u) << "two songs of one album may have one length";
}

TEST_F(LibraryImportTest, aSongWhoseFileHasGoneFollowsItsFileOnlyThen)
{
    import(folder.mp3("original.mp3", blueSong));
    const auto recorded = library.fetch("Song");
    ASSERT_EQ(recorded.size(), 1u);
    const store::ObjectId song = recorded[0]->objectId();

    // Renaming behind the library's back leaves the song's path pointing at a file that is gone.
    // Importing the new path then moves that song rather than adding another.
    ASSERT_TRUE(QFile::rename(folder.path("original.mp3"), folder.path("moved.mp3")));
    import(folder.path("moved.mp3"));
    auto songs = library.fetch("Song");
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]->objectId(), song) << "the song is moved, not recorded anew";
    EXPECT_EQ(text(songs[0], "songPath"), folder.path("moved.mp3"));

    import(folder.mp3("copy.mp3", blueSong));
    import(folder.path("moved.mp3"));
    // The copy has a recorded twin whose file exists, so it is left out, and importing moved.mp3
    // again adds nothing.
    songs = library.fetch("Song");
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(text(songs[0], "songPath"), folder.path("moved.mp3")) << "a copy of a song whose file is there is left out";
    EXPECT_EQ(library.fetch("Album").size(), 1u);
}

// A 0.9 second file, whose duration text would be "0:00", is refused along with a text file, an
// empty file, a folder named like an audio file and a path that does not exist.
TEST_F(LibraryImportTest, whatIsNotRecorded)
{
    import(folder.mp3("short.mp3", {.seconds = 0.9, .title = "Blip"}));
    import(folder.file("notes.txt", "not audio"));
    import(folder.file("empty.mp3", {}));
    QDir(folder.root()).mkdir("Folder.mp3");
    import(folder.path("Folder.mp3"));
    import(folder.path("missing.mp3"));
    EXPECT_TRUE(library.fetch("Song").empty());
    EXPECT_TRUE(library.fetch("Artist").empty());
}

TEST_F(LibraryImportTest, withoutTagsOrCoverDefaultsAndThePlaceholder)
{
    import(folder.mp3("untagged.mp3", {.seconds = 4}));
    const auto songs = library.fetch("Song");
    ASSERT_EQ(songs.size(), 1u);
    // Untagged files get placeholder names and zero for year and track.
    EXPECT_EQ(text(songs[0], "name"), "Unknown Title");
    EXPECT_EQ(text(songs[0], "year"), "0");
    EXPECT_EQ(songs[0]->valueForKey("track").toLongLong(), 0);
    auto *album = songs[0]->objectForKey("album");
    EXPECT_EQ(text(album, "name"), "Unknown Album");
    EXPECT_EQ(text(album->objectForKey("artist"), "name"), "Unknown Artist");
    // Without an embedded cover, the album stores the bytes of the app's UnknownAlbum.png, no
    // blurred image and seven white colours.
    EXPECT_EQ(album->valueForKey("albumArt").toByteArray(),
              testfiles::readBytes(QDir::cleanPath(MELODRIFT_TEST_DATA "/../../resources/app/images/UnknownAlbum.png")));
    EXPECT_TRUE(album->valueForKey("blurriedImage").toByteArray().isEmpty());
    EXPECT_EQ(foundation::KeyedArchive::unarchiveColors(album->valueForKey("colors").toByteArray()),
              QList<QColor>(7, QColor(Qt::white)));
}

TEST_F(LibraryImportTest, namesCompareExactly)
{
    // a and b differ only in the case of the artist name. All three share the album name and the
    // title.
    Mp3Spec a{.seconds = 3, .title = "x", .artist = "Mono", .album = "Same Name"};
    Mp3Spec b{.seconds = 3, .title = "x", .artist = "mono", .album = "Same Name"};
    Mp3Spec c{.seconds = 3, .title = "x", .artist = "Stereo", .album = "Same Name"};
    import(folder.mp3("a.mp3", a));
    import(folder.mp3("b.mp3", b));
    import(folder.mp3("c.mp3", c));
    // Artist names match exactly, so "Mono" and "mono" are two artists, and an album name is
    // matched only within its own artist.
    EXPECT_EQ(library.fetch("Artist").size(), 3u);
    EXPECT_EQ(library.fetch("Album").size(), 3u) << "one album name under three artists is three albums";
    EXPECT_EQ(library.fetch("Song").size(), 3u);
}

TEST_F(LibraryImportTest, countForEntityCountsWhatMatches)
{
    import(folder.mp3("blue.mp3", blueSong));
    Mp3Spec red = blueSong;
    red.title = "Red Song";
    red.seconds = 200;
    import(folder.mp3("red.mp3", red));

    // An importer used only for counting. countForEntity answers an optional.
    LibraryImport importer(*library.context, gate);
    // An empty predicate counts every song.
    EXPECT_EQ(importer.countForEntity("Song", {}), 2);
    EXPECT_EQ(importer.countForEntity("Song", Predicate::equal("name", "Red Song")), 1);
    EXPECT_EQ(importer.countForEntity("Album", Predicate::equal("name", "No Such Album")), 0);

    QStringList lines;
    auto previous = foundation::Log::setSink([&](const QString &line) { lines << line; });
    // An unknown entity answers no value rather than zero, and logs a line that names the entity.
    EXPECT_FALSE(importer.countForEntity("NoSuchEntity", {}).has_value());
    foundation::Log::setSink(previous);
    EXPECT_TRUE(lines.contains("Couldn't get count for entity NoSuchEntity"));
}

TEST_F(LibraryImportTest, aFileIsOpenedOnceForItsTagsCoverAndLength)
{
    const QString path = folder.mp3("blue.mp3", blueSong);
    // The counter starts after the fixture is written, so only the opens made by readFile are
    // counted.
    testsupport::FileOpenCounter opens(folder.root());
    ASSERT_TRUE(opens.isWatching());
    // readFile is static and needs no store. It gathers the tags, the duration text and the cover
    // from one open.
    const LibraryImport::FileTags file = LibraryImport::readFile(path);
    EXPECT_EQ(file.title, "Blue Song");
    EXPECT_EQ(file.duration, "3:05");
    EXPECT_EQ(file.cover, Mp3Fixture::coverBytes(blueSong));
    EXPECT_EQ(opens.takeOpens("blue.mp3"), 1);
}
