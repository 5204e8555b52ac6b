/*
 * Tests that TagReader reads and writes title, artist, album, genre, comment, year, track, cover
 * art and length on real and hand-built files in a temporary Folder. Every test builds its files
 * first, opens a TagReader on the path, and checks the reader's answers or the bytes left on disk
 * after a save. Some checks read ID3v2 frames straight through TagLib as an independent view of
 * the file. Files TagLib cannot open, missing paths, folders, unwritable files and hostile
 * variants all go through the same reader calls and must give defined answers.
 */
#include "HostileFiles.h"
#include "TestFiles.h"
#include "library/TagReader.h"

#include <QFile>

#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/xiphcomment.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <sys/fsuid.h>
#include <unistd.h>

#include <functional>

using testfiles::Folder;
using testsupport::Mp3Fixture;
using testsupport::Mp3Spec;

namespace {

QByteArray png(const QColor &color)
{
    // Fixture cover bytes for a 4-pixel solid square; the explicit "PNG" format is what separates
    // this from jpeg() below, which leaves the fixture's default format.
    return Mp3Fixture::coverBytes(Mp3Spec{.coverImage = Mp3Fixture::solidImage(4, color), .coverFormat = "PNG"});
}

QByteArray jpeg(const QColor &color)
{
    return Mp3Fixture::coverBytes(Mp3Spec{.coverImage = Mp3Fixture::solidImage(4, color)});
}

// Every attached picture of the file's ID3v2 tag, read through TagLib itself.
struct StoredPicture {
    QByteArray bytes;
    QString mimeType;
    int type;
};

// Returns an empty list when the file has no ID3v2 tag at all; otherwise one entry per APIC frame,
// in the order TagLib lists them.
std::vector<StoredPicture> storedPictures(const QString &path)
{
    TagLib::MPEG::File file(path.toUtf8().constData());
    std::vector<StoredPicture> pictures;
    if (!file.ID3v2Tag())
        return pictures;
    for (const TagLib::ID3v2::Frame *frame : file.ID3v2Tag()->frameList("APIC")) {
        const auto *picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame *>(frame);
        const TagLib::ByteVector bytes = picture->picture();
        // The picture type is kept as a plain int so tests can compare it against the raw ID3v2
        // code.
        pictures.push_back({QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                            QString::fromStdString(picture->mimeType().to8Bit()), static_cast<int>(picture->type())});
    }
    return pictures;
}

// Appends an APIC frame after any existing ones and saves at once, so the frame order on disk
// follows the order of calls; the MIME text is always "image/jpeg" whatever the bytes are.
void addPicture(const QString &path, const QByteArray &bytes, TagLib::ID3v2::AttachedPictureFrame::Type type)
{
    TagLib::MPEG::File file(path.toUtf8().constData());
    auto frame = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
    frame->setPicture(TagLib::ByteVector(bytes.constData(), static_cast<unsigned>(bytes.size())));
    frame->setType(type);
    frame->setMimeType("image/jpeg");
    // The tag takes ownership of the frame, so the unique_ptr gives it up rather than deleting it.
    file.ID3v2Tag(true)->addFrame(frame.release());
    // ASSERT_TRUE here only returns from this helper on failure; the calling test keeps running.
    ASSERT_TRUE(file.save());
}

struct Expected {
    QString title, artist, album, genre;
    unsigned year;
    unsigned track;
};

// makeFile builds the file inside the test's own Folder and returns the path handed to TagReader.
struct ReadCase {
    const char *name;
    std::function<QString(const Folder &)> makeFile;
    Expected expected;
};

// A null QString, for fields that must read as absent.
const QString nil;
// Non-null but zero-length, for fields that must read as present and empty.
const QString empty = QStringLiteral("");

class TagReaderReads : public ::testing::TestWithParam<ReadCase> {};

} // namespace

TEST_P(TagReaderReads, fieldsTellNoTagAbsentAndEmptyApart)
{
    Folder folder;
    const TagReader reader(GetParam().makeFile(folder));
    const Expected &e = GetParam().expected;
    // QString's == treats null and empty as equal, so the null-ness is compared separately to tell
    // an absent field from an empty one.
    auto same = [](const QString &actual, const QString &wanted) {
        return actual.isNull() == wanted.isNull() && actual == wanted;
    };
    EXPECT_PRED2(same, reader.title(), e.title);
    EXPECT_PRED2(same, reader.artist(), e.artist);
    EXPECT_PRED2(same, reader.album(), e.album);
    EXPECT_PRED2(same, reader.genre(), e.genre);
    EXPECT_EQ(reader.year(), e.year);
    EXPECT_EQ(reader.track(), e.track);
}

// The cases expect null fields for an MP3 whose tag lacks them, but empty, non-null fields and
// year 2000 whenever there is nothing TagLib opens: a text file, a missing path, a folder, or no
// path at all.
INSTANTIATE_TEST_SUITE_P(
    Files, TagReaderReads,
    ::testing::Values(
        ReadCase{"mp3WithoutAnyTag", [](const Folder &f) { return f.mp3("a.mp3", {.seconds = 2}); },
                 {nil, nil, nil, nil, 0, 0}},
        ReadCase{"fullyTagged",
                 [](const Folder &f) {
                     return f.mp3("a.mp3", {.seconds = 2, .title = "Jóga", .artist = "Björk", .album = "東京",
                                            .year = 1997, .track = 3, .genre = "Pop"});
                 },
                 {"Jóga", "Björk", "東京", "Pop", 1997, 3}},
        ReadCase{"onlyATitle", [](const Folder &f) { return f.mp3("a.mp3", {.seconds = 2, .title = "Alone"}); },
                 {"Alone", nil, nil, nil, 0, 0}},
        ReadCase{"emptyButPresentTitle",
                 [](const Folder &f) {
                     // A text frame holding only its encoding byte: present, and empty.
                     const QByteArray tag = testfiles::id3v23Tag(testfiles::id3v23Frame("TIT2", QByteArray(1, '\0'))
                                                                 + testfiles::id3v23Frame("TPE1", QByteArray("\0Solo", 5)));
                     // The hand-built tag sits in front of fixture audio frames, so the title
                     // frame is exactly one encoding byte and not whatever the fixture would
                     // write.
                     return f.file("a.mp3", tag + Mp3Fixture::audioFrames(2));
                 },
                 {empty, "Solo", nil, nil, 0, 0}},
        ReadCase{"typeTagLibDoesNotOpen", [](const Folder &f) { return f.file("notes.txt", "just some words\n"); },
                 {empty, empty, empty, empty, 2000, 0}},
        ReadCase{"missingFile", [](const Folder &f) { return f.path("gone.mp3"); }, {empty, empty, empty, empty, 2000, 0}},
        ReadCase{"folderNamedLikeAudio",
                 [](const Folder &f) {
                     QDir(f.root()).mkdir("album.mp3");
                     return f.path("album.mp3");
                 },
                 {empty, empty, empty, empty, 2000, 0}},
        ReadCase{"noPath", [](const Folder &) { return QString(); }, {empty, empty, empty, empty, 2000, 0}}),
    [](const ::testing::TestParamInfo<ReadCase> &param) { return std::string(param.param.name); });

TEST(TagReader, readerWithoutPathHasNothingToSave)
{
    // A default-constructed reader has no path; setters are accepted but change nothing, and both
    // save calls report failure.
    TagReader reader;
    EXPECT_TRUE(reader.path().isNull());
    EXPECT_FALSE(reader.hasTag());
    reader.setTitle("ignored");
    EXPECT_EQ(reader.title(), "");
    EXPECT_FALSE(reader.albumArt().has_value());
    EXPECT_FALSE(reader.save());
    EXPECT_FALSE(reader.doubleSave());
}

TEST(TagReader, loadingAnotherPathReplacesTheFile)
{
    Folder folder;
    const QString first = folder.mp3("1.mp3", {.title = "One"});
    const QString second = folder.mp3("2.mp3", {.title = "Two"});
    TagReader reader(first);
    EXPECT_EQ(reader.path(), first);
    reader.loadFileAtPath(second);
    EXPECT_EQ(reader.path(), second);
    EXPECT_EQ(reader.title(), "Two");
    // An empty path drops the loaded file, after which title reads as empty.
    reader.loadFileAtPath(QString());
    EXPECT_EQ(reader.title(), "");
}

TEST(TagReader, settersWriteThroughSaveAndClear)
{
    Folder folder;
    const QString path = folder.mp3("a.mp3", {.title = "Old", .artist = "Someone", .album = "Record", .year = 1999,
                                             .track = 4, .genre = "Jazz"});
    {
        TagReader reader(path);
        // An empty string and a null string must both clear the field, as the reread below checks
        // with isNull.
        reader.setTitle("");           // clears
        reader.setArtist(QString());   // clears as well
        reader.setAlbum("Другой");
        reader.setGenre("Rock");
        reader.setComment("liner notes");
        reader.setYear(std::nullopt);  // clears
        reader.setTrack(12);
        EXPECT_EQ(reader.album(), "Другой") << "changes are visible before the save";
        // The reader lives in its own block so it is gone before reread opens the same path.
        ASSERT_TRUE(reader.doubleSave());
    }
    const TagReader reread(path);
    EXPECT_TRUE(reread.title().isNull());
    EXPECT_TRUE(reread.artist().isNull());
    EXPECT_EQ(reread.album(), "Другой");
    EXPECT_EQ(reread.genre(), "Rock");
    EXPECT_EQ(reread.comment(), "liner notes");
    // A cleared year reads back as 0.
    EXPECT_EQ(reread.year(), 0u);
    EXPECT_EQ(reread.track(), 12u);
}

TEST(TagReader, changesWithoutSaveDoNotReachTheFile)
{
    Folder folder;
    const QString path = folder.mp3("a.mp3", {.title = "Kept"});
    const QByteArray before = testfiles::readBytes(path);
    {
        TagReader reader(path);
        reader.setTitle("Dropped");
        reader.setAlbumArt(png(Qt::red));
    }
    // Destroying a reader with pending changes must leave the file byte-for-byte as it was.
    EXPECT_EQ(testfiles::readBytes(path), before);
}

TEST(TagReader, albumArtIsTheFirstPictureAsStored)
{
    Folder folder;
    const QByteArray back = jpeg(Qt::blue);
    const QByteArray front = jpeg(Qt::yellow);
    const QString path = folder.mp3("a.mp3", {.title = "Covers"});
    // The back cover is added first, so it is the first APIC frame in the tag.
    addPicture(path, back, TagLib::ID3v2::AttachedPictureFrame::BackCover);
    addPicture(path, front, TagLib::ID3v2::AttachedPictureFrame::FrontCover);

    EXPECT_EQ(TagReader(path).albumArt(), back) << "the first frame wins, whatever its picture type";
    const Mp3Spec withCover{.title = "t", .coverImage = Mp3Fixture::artworkImage(64, 9), .coverFormat = "PNG"};
    EXPECT_EQ(TagReader(folder.mp3("b.mp3", withCover)).albumArt(), Mp3Fixture::coverBytes(withCover));
    EXPECT_FALSE(TagReader(folder.mp3("c.mp3", {.title = "no picture"})).albumArt().has_value());
    // An empty spec gives a file with no tag, which must also give no art.
    EXPECT_FALSE(TagReader(folder.mp3("d.mp3", {})).albumArt().has_value());
}

TEST(TagReader, firstApicFrameThatIsNotAPictureGivesNothing)
{
    Folder folder;
    // An encrypted APIC frame cannot be parsed as a picture: TagLib keeps it as an unknown frame.
    const QByteArray tag = testfiles::id3v23Tag(testfiles::id3v23Frame("APIC", QByteArray("\0image/png\0\x03\0xyz", 15), 0x40));
    const QString path = folder.file("a.mp3", tag + Mp3Fixture::audioFrames(1));
    EXPECT_FALSE(TagReader(path).albumArt().has_value());
}

TEST(TagReader, setAlbumArtLeavesExactlyOneFrontCover)
{
    Folder folder;
    // The fixture already stores one cover; the back cover added next makes two frames.
    const QString path = folder.mp3("a.mp3", {.title = "t", .coverImage = Mp3Fixture::solidImage(8, Qt::green)});
    addPicture(path, jpeg(Qt::blue), TagLib::ID3v2::AttachedPictureFrame::BackCover);
    ASSERT_EQ(storedPictures(path).size(), 2u);

    const QByteArray newCover = png(Qt::magenta);
    {
        TagReader reader(path);
        reader.setAlbumArt(newCover);
        ASSERT_TRUE(reader.save());
    }
    const std::vector<StoredPicture> pictures = storedPictures(path);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].bytes, newCover);
    // The stored MIME text must match the PNG bytes given, not the "image/jpeg" that addPicture
    // writes.
    EXPECT_EQ(pictures[0].mimeType, "image/png") << "the MIME text names what the bytes are";
    // 3 is ID3v2's front-cover picture type.
    EXPECT_EQ(pictures[0].type, 3);
    EXPECT_EQ(TagReader(path).albumArt(), newCover);
    EXPECT_EQ(TagReader(path).title(), "t");
}

TEST(TagReader, setAlbumArtWithNothingRemovesEveryPicture)
{
    // A null and an empty QByteArray both count as no picture.
    for (const QByteArray &nothing : {QByteArray(), QByteArray("")}) {
        Folder folder;
        const QString path = folder.mp3("a.mp3", {.title = "t", .coverImage = Mp3Fixture::solidImage(8, Qt::green)});
        addPicture(path, jpeg(Qt::blue), TagLib::ID3v2::AttachedPictureFrame::BackCover);
        TagReader reader(path);
        reader.setAlbumArt(nothing);
        ASSERT_TRUE(reader.save());
        EXPECT_TRUE(storedPictures(path).empty());
        EXPECT_FALSE(TagReader(path).albumArt().has_value());
    }
}

TEST(TagReader, coversOfOtherFormatsAreNeitherReadNorWritten)
{
    Folder folder;
    // The FLAC picture and Xiph title are written through TagLib directly, giving a file that
    // carries a cover the reader should ignore.
    const QString path = folder.file("a.flac", testfiles::minimalFlac());
    {
        TagLib::FLAC::File flac(path.toUtf8().constData());
        ASSERT_TRUE(flac.isValid());
        auto picture = std::make_unique<TagLib::FLAC::Picture>();
        picture->setType(TagLib::FLAC::Picture::FrontCover);
        picture->setMimeType("image/png");
        const QByteArray bytes = png(Qt::red);
        picture->setData(TagLib::ByteVector(bytes.constData(), static_cast<unsigned>(bytes.size())));
        flac.addPicture(picture.release());
        flac.xiphComment(true)->setTitle("Lossless");
        ASSERT_TRUE(flac.save());
    }
    const QByteArray before = testfiles::readBytes(path);

    TagReader reader(path);
    EXPECT_EQ(reader.title(), "Lossless");
    EXPECT_FALSE(reader.albumArt().has_value());
    reader.setAlbumArt(png(Qt::blue));
    ASSERT_TRUE(reader.save());
    // The save reports success yet writes nothing, since the cover change is ignored for FLAC and
    // no other field changed.
    EXPECT_EQ(testfiles::readBytes(path), before);
}

namespace {

// Takes away write access to the file for the current thread. Running as root, the thread's
// file-system identity becomes an unprivileged user, which drops root's licence to write anywhere.
class WriteProtected {
public:
    explicit WriteProtected(const QString &path)
        : path_(path)
    {
        // Permissions are set while still running as the file's owner; the identity switch comes
        // after.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (geteuid() == 0) {
            setfsgid(65534);
            setfsuid(65534);
        }
    }
    ~WriteProtected()
    {
        // The identity is restored before the permissions are reset, so the chmod runs as the
        // original user.
        if (geteuid() == 0) {
            setfsuid(0);
            setfsgid(0);
        }
        // Leaves the file owner-read-write, not its mode from before the guard.
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    WriteProtected(const WriteProtected &) = delete;
    WriteProtected &operator=(const WriteProtected &) = delete;

private:
    QString path_;
};

} // namespace

TEST(TagReader, saveReportsAFileItCannotWrite)
{
    Folder folder;
    // Lets other users read and traverse the folder, so the unprivileged identity set by the guard
    // can still reach and read the file.
    QFile::setPermissions(folder.root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString path = folder.mp3("a.mp3", {.title = "Locked"});
    const QByteArray before = testfiles::readBytes(path);
    {
        const WriteProtected guard(path);
        TagReader reader(path);
        EXPECT_EQ(reader.title(), "Locked") << "a read-only file still reads";
        reader.setTitle("Changed");
        EXPECT_FALSE(reader.save());
        EXPECT_FALSE(reader.doubleSave());
    }
    // A failed save must leave the file untouched.
    EXPECT_EQ(testfiles::readBytes(path), before);
}

TEST(TagReader, lengthComesFromTheAudioFrames)
{
    Folder folder;
    for (const double seconds : {0.5, 9.7, 185.0}) {
        const TagReader reader(folder.mp3(QString("%1.mp3").arg(seconds), {.seconds = seconds, .title = "t"}));
        // The reader must match the fixture's measured length to within 2 ms, not the requested
        // length, which the next check shows can be shorter.
        EXPECT_NEAR(reader.lengthInSeconds(), Mp3Fixture::measuredSeconds(seconds), 0.002) << seconds;
        EXPECT_GE(Mp3Fixture::measuredSeconds(seconds), seconds);
    }
    // A file TagLib cannot open and a reader without a path both report NaN for length.
    EXPECT_TRUE(std::isnan(TagReader(folder.file("x.txt", "text")).lengthInSeconds()));
    EXPECT_TRUE(std::isnan(TagReader().lengthInSeconds()));
}

TEST(TagReader, brokenFilesAnswerWithoutCrashing)
{
    Folder folder;
    for (const auto &[name, bytes] : testfiles::hostileVariants()) {
        const QString path = folder.file(name, bytes);
        TagReader reader(path);
        // No text field may come back longer than the file's own byte count.
        const QStringList texts{reader.title(), reader.artist(), reader.album(), reader.genre(), reader.comment()};
        for (const QString &text : texts)
            EXPECT_LE(text.size(), bytes.size()) << name.toStdString();
        EXPECT_LE(reader.albumArt().value_or(QByteArray()).size(), bytes.size()) << name.toStdString();
        const double length = reader.lengthInSeconds();
        // Length is either NaN or a bounded, non-negative number; the 60-second bound is a sanity
        // limit for these small files.
        EXPECT_TRUE(std::isnan(length) || (length >= 0 && length < 60)) << name.toStdString() << " " << length;
        reader.setTitle("Mended");
        reader.setAlbumArt(png(Qt::red));
        // Save may fail on a broken file; only a successful save has to leave a title that reads
        // back.
        if (reader.save()) {
            EXPECT_EQ(TagReader(path).title(), "Mended") << name.toStdString();
        }
    }
}
