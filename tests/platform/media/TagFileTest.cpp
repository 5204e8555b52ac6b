/*
 * Checks TagFile, which reads and writes the tags, pictures and length of an audio file, against
 * files built on disk for each case: MP3s from Mp3Fixture, a FLAC given a picture through TagLib,
 * and a hand-built MP4. A parameterised suite opens paths that hold no audio and expects every
 * getter to answer empty and every setter and save to leave no trace. In that suite the open runs
 * on its own thread, so a named pipe that blocks cannot hang the run. The other tests check that
 * length is read only on request and that an empty field differs from an absent one. They also
 * check which pictures each format yields, that pictures are written only into an ID3v2 tag, and
 * how often the file is opened.
 */
#include "library/TestFiles.h"
#include "support/FileOpenCounter.h"
#include "support/Mp3Fixture.h"

#include "media/TagFile.h"

#include <QFileInfo>

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using media::TagFile;
using testfiles::Folder;
using testsupport::FileOpenCounter;
using testsupport::Mp3Fixture;
using testsupport::Mp3Spec;

namespace {

// Gives PNG bytes of a small solid image in one colour, so covers in different files can be told
// apart by their bytes alone.
QByteArray png(const QColor &color)
{
    return Mp3Fixture::coverBytes(Mp3Spec{.coverImage = Mp3Fixture::solidImage(4, color), .coverFormat = "PNG"});
}

// Builds one MP4 box: a big-endian size that counts its own 8 header bytes, the 4-character name,
// then the body; an empty body gives size 8.
QByteArray atom(const char *name, const QByteArray &body)
{
    return testfiles::bigEndian(static_cast<quint32>(8 + body.size())) + QByteArray(name, 4) + body;
}

// An MP4 audio file reduced to what holds its tag: a file type and a movie box whose metadata list
// has one cover (a "data" box of type 14, PNG).
QByteArray mp4WithCover(const QByteArray &cover)
{
    // After the type word comes a zero word, then the cover bytes unchanged, so reading them back
    // must yield exactly cover.
    const QByteArray data = atom("data", testfiles::bigEndian(14) + testfiles::bigEndian(0) + cover);
    // The meta box starts with four zero bytes before its child, unlike the other boxes built
    // here.
    const QByteArray meta = atom("meta", QByteArray(4, '\0') + atom("ilst", atom("covr", data)));
    // The file type box holds a brand, a zero word and a list of brands; the movie box nests user
    // data, then meta, then the item list.
    return atom("ftyp", QByteArray("M4A ") + testfiles::bigEndian(0) + "M4A mp42isom") + atom("moov", atom("udta", meta));
}

QString flacWithPicture(const Folder &folder, const QString &name, const QByteArray &bytes)
{
    // The picture is added through TagLib itself, so TagFile is only ever used here to read it
    // back.
    const QString path = folder.file(name, testfiles::minimalFlac());
    TagLib::FLAC::File flac(path.toUtf8().constData());
    auto picture = std::make_unique<TagLib::FLAC::Picture>();
    picture->setMimeType("image/png");
    picture->setData(TagLib::ByteVector(bytes.constData(), static_cast<unsigned>(bytes.size())));
    // release hands the raw pointer to the FLAC file, which keeps it from then on.
    flac.addPicture(picture.release());
    EXPECT_TRUE(flac.save());
    return path;
}

// Opens the path on a thread of its own, so that a file that blocks the open (a pipe) fails the
// test instead of hanging it: after the time bound the pipe gets a writer, which lets the open end.
TagFile openWithin(const QString &path, TagFile::Length length, bool &inTime)
{
    // The lambda captures path by reference, which holds because get() below waits for the thread
    // before this function returns.
    auto opening = std::async(std::launch::async, [&] { return TagFile(path, length); });
    inTime = opening.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!inTime) {
        // O_NONBLOCK keeps this open from waiting itself; if no reader is blocked on the pipe yet
        // it fails, and then nothing is closed.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    // get() waits for the open to finish in either case, so a late open still yields its TagFile
    // while inTime records whether the bound was met.
    return opening.get();
}

// One case of the suite: name becomes the test's suffix, and makePath builds the path inside the
// test's own folder.
struct NothingCase {
    const char *name;
    std::function<QString(const Folder &)> makePath;
};

class TagFileHoldsNothing : public ::testing::TestWithParam<NothingCase> {};

} // namespace

TEST_P(TagFileHoldsNothing, answersEmptyAndWritesNothing)
{
    Folder folder;
    const QString path = GetParam().makePath(folder);
    bool inTime = false;
    // Average length is asked for, so even length reading is tried on a path that holds nothing.
    TagFile file = openWithin(path, TagFile::Length::Average, inTime);
    EXPECT_TRUE(inTime) << "the open came back at once";
    EXPECT_FALSE(file.hasTag());
    // The setters are called only to show they change nothing: text stays null, year stays 0 and
    // save still fails.
    file.setText(TagFile::Field::Title, "ignored");
    file.setYear(1999);
    EXPECT_TRUE(file.text(TagFile::Field::Title).isNull());
    EXPECT_EQ(file.year(), 0u);
    EXPECT_EQ(file.track(), 0u);
    EXPECT_FALSE(file.hasId3v2Tag());
    EXPECT_FALSE(file.firstPicture().has_value());
    EXPECT_FALSE(file.lengthMilliseconds().has_value());
    EXPECT_FALSE(file.save());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TagFileHoldsNothing,
    ::testing::Values(
        NothingCase{"noPath", [](const Folder &) { return QString(); }},
        NothingCase{"missingFile", [](const Folder &f) { return f.path("gone.mp3"); }},
        NothingCase{"textFile", [](const Folder &f) { return f.file("notes.txt", "just some words\n"); }},
        NothingCase{"folderNamedLikeAudio",
                    [](const Folder &f) {
                        // A directory with an audio extension, which the open must not take for a
                        // file.
                        QDir(f.root()).mkdir("album.mp3");
                        return f.path("album.mp3");
                    }},
        NothingCase{"pipeNamedLikeAudio",
                    [](const Folder &f) {
                        const QString pipe = f.path("stream.mp3");
                        // A named pipe blocks a plain read-only open until a writer appears, which
                        // is the case openWithin guards against.
                        EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
                        return pipe;
                    }}),
    [](const ::testing::TestParamInfo<NothingCase> &param) { return std::string(param.param.name); });

TEST(TagFile, lengthIsReadOnlyWhenAsked)
{
    Folder folder;
    const QString path = folder.mp3("a.mp3", {.seconds = 9.7, .title = "Timed"});
    // The expected length is what the fixture measures for a 9.7-second spec, not 9.7 itself; the
    // 2 ms tolerance allows for rounding.
    const auto measured = static_cast<qint64>(Mp3Fixture::measuredSeconds(9.7) * 1000);
    for (const TagFile::Length length : {TagFile::Length::Fast, TagFile::Length::Average}) {
        const TagFile file(path, length);
        ASSERT_TRUE(file.lengthMilliseconds().has_value());
        EXPECT_NEAR(static_cast<double>(*file.lengthMilliseconds()), static_cast<double>(measured), 2.0);
    }
    const TagFile tagsOnly(path, TagFile::Length::NotRead);
    EXPECT_FALSE(tagsOnly.lengthMilliseconds().has_value());
    // NotRead skips only the length; the title still comes back.
    EXPECT_EQ(tagsOnly.text(TagFile::Field::Title), "Timed") << "the tags are read all the same";
}

TEST(TagFile, fieldsTellAbsentFromEmpty)
{
    Folder folder;
    // TIT2 holds only a zero encoding byte and no text, so the title is present but empty; TPE1 is
    // that byte followed by Solo; no album frame is written, so the album is absent.
    const QByteArray tag = testfiles::id3v23Tag(testfiles::id3v23Frame("TIT2", QByteArray(1, '\0'))
                                                + testfiles::id3v23Frame("TPE1", QByteArray("\0Solo", 5)));
    const TagFile file(folder.file("a.mp3", tag + Mp3Fixture::audioFrames(1)), TagFile::Length::NotRead);
    ASSERT_TRUE(file.hasTag());
    EXPECT_EQ(file.text(TagFile::Field::Title), "");
    // An empty title must come back as an empty but non-null string, while the missing album below
    // comes back null.
    EXPECT_FALSE(file.text(TagFile::Field::Title).isNull());
    EXPECT_EQ(file.text(TagFile::Field::Artist), "Solo");
    EXPECT_TRUE(file.text(TagFile::Field::Album).isNull());
    EXPECT_EQ(file.year(), 0u);
}

TEST(TagFile, firstPictureOfEachKindOfFile)
{
    Folder folder;
    const Mp3Spec covered{.title = "t", .coverImage = Mp3Fixture::solidImage(6, Qt::green), .coverFormat = "PNG"};
    const QByteArray mp3Cover = Mp3Fixture::coverBytes(covered);
    const QByteArray flacCover = png(Qt::red);
    const QByteArray mp4Cover = png(Qt::blue);
    struct Case {
        QString path;
        std::optional<QByteArray> first;
        bool id3v2;
    };
    const Case cases[] = {
        {folder.mp3("covered.mp3", covered), mp3Cover, true},
        {folder.mp3("bare.mp3", {.title = "t"}), std::nullopt, true},
        {folder.mp3("untagged.mp3", {}), std::nullopt, true}, // where a picture would go
        {flacWithPicture(folder, "a.flac", flacCover), flacCover, false},
        {folder.file("a.m4a", mp4WithCover(mp4Cover)), mp4Cover, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QFileInfo(c.path).fileName().toStdString());
        const TagFile file(c.path, TagFile::Length::NotRead);
        // firstPicture looks in whatever tag the format has, while id3v2Picture must stay empty
        // for the FLAC and MP4 cases even though both hold a cover.
        EXPECT_EQ(file.firstPicture(), c.first);
        EXPECT_EQ(file.hasId3v2Tag(), c.id3v2);
        EXPECT_EQ(file.id3v2Picture(), c.id3v2 ? c.first : std::nullopt) << "only an ID3v2 tag's pictures";
    }
}

TEST(TagFile, picturesAreWrittenIntoAnId3v2TagOnly)
{
    Folder folder;
    const QString mp3 = folder.mp3("a.mp3", {.title = "t"});
    const QString flac = flacWithPicture(folder, "a.flac", png(Qt::red));
    const QByteArray flacBefore = testfiles::readBytes(flac);
    const QByteArray cover = png(Qt::magenta);
    for (const QString &path : {mp3, flac}) {
        TagFile file(path, TagFile::Length::NotRead);
        // The same cover is set on an MP3 and on a FLAC; save succeeds for both, but only the MP3
        // gains it.
        file.setId3v2Picture(cover);
        ASSERT_TRUE(file.save());
    }
    EXPECT_EQ(TagFile(mp3, TagFile::Length::NotRead).id3v2Picture(), cover);
    // The FLAC's bytes are compared whole, so any ID3v2 tag written into it would fail here.
    EXPECT_EQ(testfiles::readBytes(flac), flacBefore);
}

// The file is opened when the object is made, and once more after a save; reading its fields,
// pictures and length opens nothing.
TEST(TagFile, opensItsFileOnceAndAgainOnlyAfterASave)
{
    Folder folder;
    const QString path = folder.mp3("a.mp3", {.title = "Once", .coverImage = Mp3Fixture::solidImage(4, Qt::red)});
    // The counter starts watching here, so the writes that created the file above are not counted.
    FileOpenCounter opens(folder.root());
    ASSERT_TRUE(opens.isWatching());
    TagFile file(path, TagFile::Length::Average);
    EXPECT_EQ(file.text(TagFile::Field::Title), "Once");
    EXPECT_TRUE(file.firstPicture().has_value());
    EXPECT_TRUE(file.lengthMilliseconds().has_value());
    // One open covers the title, the picture and the length together.
    EXPECT_EQ(opens.takeOpens("a.mp3"), 1);

    file.setText(TagFile::Field::Title, "Twice");
    ASSERT_TRUE(file.save());
    EXPECT_EQ(file.text(TagFile::Field::Title), "Twice");
    // takeOpens counts since its last call, so this 1 is the single open that came with the save,
    // and reading the new title opened nothing more.
    EXPECT_EQ(opens.takeOpens("a.mp3"), 1);
}
