/*
 * Checks how MusicMetadata gets a track's title, album, artist and artwork: from the file's tags
 * where they are set, and otherwise from the file name or the application's placeholder cover.
 * Each test writes its files into a fresh Folder, using Mp3Fixture specs, TagReader or TagLib's
 * FLAC classes, and then builds a MusicMetadata from a local-file URL. The last test counts file
 * opens to show that nothing is read at construction and that every getter reads the file again,
 * once.
 */
#include "TestFiles.h"
#include "library/MusicMetadata.h"
#include "library/TagReader.h"
#include "support/FileOpenCounter.h"

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>

using testfiles::Folder;
using testsupport::Mp3Fixture;
using testsupport::Mp3Spec;

namespace {

// Loads the cover from the Qt resource system; artwork that has no picture must compare equal to
// this image.
QImage placeholder()
{
    return QImage(QStringLiteral(":/images/album-placeholder.png"));
}

// name becomes the gtest parameter name, spec holds the tags written into the generated mp3, and
// the three strings are the expected getter results.
struct MetadataCase {
    const char *name;
    QString fileName;
    Mp3Spec spec;
    QString title, album, artist;
};

class MusicMetadataFallbacks : public ::testing::TestWithParam<MetadataCase> {};

} // namespace

TEST_P(MusicMetadataFallbacks, textsFromTagOrFileName)
{
    Folder folder;
    const MetadataCase &c = GetParam();
    const MusicMetadata metadata(QUrl::fromLocalFile(folder.mp3(c.fileName, c.spec)));
    // Each getter is called twice, so a second call must give the same text as the first.
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(metadata.getTitle(), c.title);
        EXPECT_EQ(metadata.getAlbum(), c.album);
        EXPECT_EQ(metadata.getArtist(), c.artist);
    }
}

// Cases: "a.b.mp3" gives "a.b", so only the last extension is dropped. "x.mp3", tagged with an
// album only, still takes its title "x" from the file name while the album comes from the tag.
INSTANTIATE_TEST_SUITE_P(
    Files, MusicMetadataFallbacks,
    ::testing::Values(MetadataCase{"untagged", "Track 01.mp3", {}, "Track 01", "", ""},
                      MetadataCase{"onlyTheLastExtensionGoes", "a.b.mp3", {}, "a.b", "", ""},
                      MetadataCase{"taggedTitleWinsOverName", "Song Name.mp3",
                                   {.title = "Another Name", .artist = "Band", .album = "LP"}, "Another Name", "LP",
                                   "Band"},
                      MetadataCase{"partlyTagged", "x.mp3", {.album = "Only Album"}, "x", "Only Album", ""}),
    [](const ::testing::TestParamInfo<MetadataCase> &param) { return std::string(param.param.name); });

TEST(MusicMetadata, artworkIsTheFirstPictureOrThePlaceholder)
{
    Folder folder;
    // The cover comes from Mp3Fixture::artworkImage with a PNG encoding, so a decode that loses
    // pixels fails the comparison below.
    const Mp3Spec withCover{.title = "t", .coverImage = Mp3Fixture::artworkImage(32, 3), .coverFormat = "PNG"};
    const MusicMetadata covered(QUrl::fromLocalFile(folder.mp3("covered.mp3", withCover)));
    // The decoded picture is converted first so its pixel format does not decide the comparison.
    EXPECT_EQ(covered.getArtwork().convertToFormat(QImage::Format_RGB32), withCover.coverImage);

    const MusicMetadata bare(QUrl::fromLocalFile(folder.mp3("bare.mp3", {.title = "t"})));
    EXPECT_EQ(bare.getArtwork(), placeholder());
    // Without this check, a null placeholder would make the equality above pass for any null
    // artwork.
    EXPECT_FALSE(placeholder().isNull()) << "the application ships its placeholder cover";
    EXPECT_NE(bare.getArtwork(), covered.getArtwork());
}

// Picture bytes that exist but do not decode give a null image, not the placeholder, so the
// placeholder only stands for a file without a picture.
TEST(MusicMetadata, pictureBytesThatDoNotDecodeGiveNoImage)
{
    Folder folder;
    const QString path = folder.mp3("a.mp3", {.title = "t"});
    {
        // The reader's scope ends before MusicMetadata opens the file, so its save is complete by
        // then.
        TagReader reader(path);
        reader.setAlbumArt("definitely not an image");
        ASSERT_TRUE(reader.save());
    }
    EXPECT_TRUE(MusicMetadata(QUrl::fromLocalFile(path)).getArtwork().isNull());
}

// FLAC keeps pictures in its own picture blocks, not in an ID3 frame, so this case reads the
// artwork through a second path.
TEST(MusicMetadata, picturesOfLosslessFilesAreShownToo)
{
    Folder folder;
    const QImage cover = Mp3Fixture::solidImage(6, QColor(10, 120, 200));
    const QString path = folder.file("a.flac", testfiles::minimalFlac());
    {
        TagLib::FLAC::File flac(path.toUtf8().constData());
        auto picture = std::make_unique<TagLib::FLAC::Picture>();
        const QByteArray png = Mp3Fixture::coverBytes({.coverImage = cover, .coverFormat = "PNG"});
        picture->setData(TagLib::ByteVector(png.constData(), static_cast<unsigned>(png.size())));
        // release() hands the raw pointer to addPicture, so the unique_ptr no longer deletes it.
        flac.addPicture(picture.release());
        ASSERT_TRUE(flac.save());
    }
    EXPECT_EQ(MusicMetadata(QUrl::fromLocalFile(path)).getArtwork().convertToFormat(QImage::Format_RGB32), cover);
}

TEST(MusicMetadata, noUrlOrNoFileGivesTheFallbacks)
{
    Folder folder;
    // An empty URL gives empty texts. A local path to a file that does not exist still gives its
    // title from the name, "Lost Song".
    const MusicMetadata none{QUrl()};
    EXPECT_EQ(none.getTitle(), "");
    EXPECT_EQ(none.getAlbum(), "");
    EXPECT_EQ(none.getArtist(), "");
    EXPECT_EQ(none.getArtwork(), placeholder());

    const MusicMetadata missing(QUrl::fromLocalFile(folder.path("Lost Song.mp3")));
    EXPECT_EQ(missing.getTitle(), "Lost Song");
    EXPECT_EQ(missing.getArtist(), "");
    EXPECT_EQ(missing.getArtwork(), placeholder());
}

// Every getter reads the file anew, and opens it once to do so, whatever kind of file it is.
TEST(MusicMetadata, eachGetterOpensTheFileOnce)
{
    Folder folder;
    // The FLAC picture is written before counting starts, through TagLib directly.
    const QString flac = folder.file("lossless.flac", testfiles::minimalFlac());
    {
        TagLib::FLAC::File file(flac.toUtf8().constData());
        auto picture = std::make_unique<TagLib::FLAC::Picture>();
        const QByteArray png = Mp3Fixture::coverBytes({.coverImage = Mp3Fixture::solidImage(4, Qt::red), .coverFormat = "PNG"});
        picture->setData(TagLib::ByteVector(png.constData(), static_cast<unsigned>(png.size())));
        file.addPicture(picture.release());
        ASSERT_TRUE(file.save());
    }
    const Mp3Spec covered{.title = "t", .artist = "a", .album = "b", .coverImage = Mp3Fixture::solidImage(4, Qt::blue)};
    // Each entry pairs a path with whether getArtwork should differ from the placeholder.
    // notes.txt is not audio, so it has no picture.
    const std::pair<QString, bool> files[] = {
        {folder.mp3("covered.mp3", covered), true},
        {folder.mp3("bare.mp3", {}), false},
        {flac, true},
        {folder.file("notes.txt", "no audio at all\n"), false},
    };
    // The counter is created after every file is written, so the opens made during setup are not
    // counted.
    testsupport::FileOpenCounter opens(folder.root());
    ASSERT_TRUE(opens.isWatching());
    for (const auto &[path, hasPicture] : files) {
        const QString name = QFileInfo(path).fileName();
        SCOPED_TRACE(name.toStdString());
        const MusicMetadata metadata(QUrl::fromLocalFile(path));
        // takeOpens is called after each getter, so every expected count of 1 is the opens caused
        // by that getter alone.
        EXPECT_EQ(opens.takeOpens(name), 0) << "nothing is read before it is asked for";
        metadata.getTitle();
        EXPECT_EQ(opens.takeOpens(name), 1);
        metadata.getAlbum();
        EXPECT_EQ(opens.takeOpens(name), 1);
        metadata.getArtist();
        EXPECT_EQ(opens.takeOpens(name), 1);
        EXPECT_EQ(metadata.getArtwork() != placeholder(), hasPicture);
        EXPECT_EQ(opens.takeOpens(name), 1);
    }
}
