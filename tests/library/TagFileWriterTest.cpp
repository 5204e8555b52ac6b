/*
 * Tests tagNumber's parsing of numeric tag text and TagFileWriter, which applies TagEdits to a
 * file through a staging copy named with TagFileWriter::stagingPrefix. The writer tests check that
 * edited fields change while other frames, the ID3v2 version and the audio stay byte for byte.
 * They also cover concurrent writes, cover MIME labels, failure kinds, hostile files, long names
 * and symbolic links. Forked children die at the Copied or Tagged stage reported to the optional
 * progress callback, or hit a file-size limit. These tests show the original survives, and that
 * removeLeftovers and removeLeftover delete only copies that no write under way owns.
 */
#include "HostileFiles.h"
#include "TestFiles.h"
#include "library/TagFileWriter.h"
#include "library/TagNumber.h"
#include "library/TagReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <csignal>
#include <future>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using testfiles::Folder;
using testsupport::Mp3Fixture;
using testsupport::Mp3Spec;

namespace {

// The leading zero byte is the ID3v2 text-encoding byte for ISO-8859-1, followed by the text with
// no terminator.
QByteArray latin1Text(const char *text)
{
    return QByteArray(1, '\0') + QByteArray(text);
}

// Frames that a save of the title must leave exactly as they were.
struct KeptFrames {
    // Explicit lengths are passed because the literals contain embedded zero bytes, where the
    // const char* constructor would stop.
    QByteArray comment = testfiles::id3v23Frame("COMM", QByteArray("\0eng", 4) + QByteArray("\0Recorded live", 14));
    QByteArray lyrics = testfiles::id3v23Frame("USLT", QByteArray("\0eng", 4) + QByteArray("\0La la la\nla", 12));
    QByteArray replayGain = testfiles::id3v23Frame("TXXX", QByteArray("\0REPLAYGAIN_TRACK_GAIN\0-6.50 dB", 31));
    // A frame ID the writer has no field for; its raw bytes must still come through a save
    // unchanged.
    QByteArray unknown = testfiles::id3v23Frame("XMDR", QByteArray("\x01\x02\x03 private bytes \xFF", 20));
    QByteArray picture = testfiles::id3v23Frame(
        "APIC", QByteArray("\0image/jpeg\0\x03\0", 14) + Mp3Fixture::coverBytes({.coverImage = Mp3Fixture::solidImage(6, Qt::red)}));

    // Concatenates the frames in a fixed order, giving the tail of the tag that richFile builds.
    QByteArray all() const { return comment + lyrics + replayGain + unknown + picture; }
};

// A hand-made ID3v2.3 file: title, genre, and the frames above, before a second of audio.
QString richFile(const Folder &folder, const KeptFrames &kept)
{
    // The title and genre frames come first, so the test can edit the first and check that the
    // second survives.
    const QByteArray frames = testfiles::id3v23Frame("TIT2", latin1Text("Old title"))
        + testfiles::id3v23Frame("TCON", latin1Text("Jazz")) + kept.all();
    return folder.file("rich.mp3", testfiles::id3v23Tag(frames) + Mp3Fixture::audioFrames(1.0));
}

// Only Title is set, so every other field must keep the file's value.
TagEdits titleEdit(const QString &title)
{
    TagEdits edits;
    edits.set(TagField::Title, title);
    return edits;
}

// Returns the major version of the file's ID3v2 tag, or 0 when TagLib finds no such tag.
int id3v2Version(const QString &path)
{
    TagLib::MPEG::File file(path.toUtf8().constData());
    return file.ID3v2Tag() ? static_cast<int>(file.ID3v2Tag()->header()->majorVersion()) : 0;
}

// QDir::Hidden is included so staging copies are listed even when their names make them hidden
// files.
QStringList stagingLeftovers(const QString &folder)
{
    return QDir(folder).entryList({TagFileWriter::stagingPrefix + "*"}, QDir::Files | QDir::Hidden);
}

} // namespace

// tagNumber reads the text with the locale's number rules and keeps the whole part. An empty
// optional means the text is rejected.
TEST(TagNumber, readsWhatADecimalReaderMakesOfTheText)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const struct {
        const char *text;
        QLocale locale;
        std::optional<unsigned> expected;
    } cases[] = {
        {"2013", english, 2013u},
        {"2,013", english, 2013u},   // grouping
        {"3.5", english, 3u},        // the fraction is dropped
        {"2,013", german, 2u},       // a decimal comma there
        {" 7 ", english, 7u},
        {"0", english, 0u},
        {"3/12", english, std::nullopt},
        {"abc", english, std::nullopt},
        {"", english, std::nullopt},
        {"-5", english, std::nullopt},          // no wrap-around to a huge year
        {"99999999999", english, std::nullopt}, // too large for a tag
    };
    // The message names the text and locale, so a failing row can be found in the table.
    for (const auto &c : cases)
        EXPECT_EQ(tagNumber(c.text, c.locale), c.expected) << c.text << " in " << c.locale.name().toStdString();
}

TEST(TagFileWriter, writesTheEditedFieldsAndLeavesEveryOtherFrameByteForByte)
{
    Folder folder;
    TagFileWriter writer;
    const KeptFrames kept;
    const QString path = richFile(folder, kept);

    TagEdits edits = titleEdit("New title");
    edits.set(TagField::Year, "1999");
    // Year is set together with the title, so a single write must apply two fields.
    const TagFileWriter::Result result = writer.write(path, edits);
    ASSERT_TRUE(result.ok()) << result.message().toStdString();

    TagReader reader(path);
    EXPECT_EQ(reader.title(), "New title");
    EXPECT_EQ(reader.year(), 1999u);
    EXPECT_EQ(reader.genre(), "Jazz") << "a field that was not edited keeps the file's value";
    // 3 is the version richFile wrote, so the save must not change the tag's version.
    EXPECT_EQ(id3v2Version(path), 3) << "the tag keeps its version";
    const QByteArray written = testfiles::readBytes(path);
    // Each kept frame must appear as the same contiguous bytes somewhere in the rewritten file.
    for (const auto &[name, frame] : {std::pair{"comment", kept.comment}, {"lyrics", kept.lyrics},
                                      {"ReplayGain", kept.replayGain}, {"unknown", kept.unknown},
                                      {"picture", kept.picture}})
        EXPECT_TRUE(written.contains(frame)) << name << " frame changed";
    EXPECT_TRUE(written.endsWith(Mp3Fixture::audioFrames(1.0))) << "the audio is untouched";
    // A successful write leaves no staging copy behind.
    EXPECT_TRUE(stagingLeftovers(folder.root()).isEmpty()) << "the copy went";
}

// Two threads edit different fields of one file at once. Both results surviving means each write's
// read-modify-replace cannot overwrite the other's change. Six rounds give the writes more chances
// to overlap.
TEST(TagFileWriter, twoWritesAtOnceToOneFileKeepBothChanges)
{
    Folder folder;
    TagFileWriter writer;
    const QString path = folder.mp3("shared.mp3", {.seconds = 2, .title = "Both", .genre = "Old"});
    for (unsigned round = 0; round < 6; ++round) {
        TagEdits genre;
        genre.set(TagField::Genre, QStringLiteral("Genre %1").arg(round));
        TagEdits year;
        year.set(TagField::Year, QString::number(1990 + round));
        auto first = std::async(std::launch::async, [&] { return writer.write(path, genre).ok(); });
        auto second = std::async(std::launch::async, [&] { return writer.write(path, year).ok(); });
        EXPECT_TRUE(first.get());
        EXPECT_TRUE(second.get());
        EXPECT_EQ(TagReader(path).genre(), QStringLiteral("Genre %1").arg(round)) << "round " << round;
        EXPECT_EQ(TagReader(path).year(), 1990 + round) << "round " << round;
    }
    // No round edits the title, so it keeps the value from the fixture spec.
    EXPECT_EQ(TagReader(path).title(), "Both");
}

// A write whose edits hold only a cover replaces the picture rather than adding one: after the
// second case there is still exactly one APIC frame.
TEST(TagFileWriter, aChosenCoverIsLabelledWithTheTypeOfItsBytes)
{
    Folder folder;
    TagFileWriter writer;
    const QString path = folder.mp3("a.mp3", {.title = "t"});
    const struct {
        const char *format;
        const char *mime;
    } cases[] = {{"PNG", "image/png"}, {"JPEG", "image/jpeg"}};
    for (const auto &c : cases) {
        TagEdits edits;
        edits.cover = Mp3Fixture::coverBytes({.coverImage = Mp3Fixture::solidImage(5, Qt::blue), .coverFormat = c.format});
        ASSERT_TRUE(writer.write(path, edits).ok());
        TagLib::MPEG::File file(path.toUtf8().constData());
        const TagLib::ID3v2::FrameList pictures = file.ID3v2Tag()->frameList("APIC");
        ASSERT_EQ(pictures.size(), 1u);
        const auto *picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame *>(pictures.front());
        // The MIME type must match the encoding of the cover bytes: PNG gives image/png and JPEG
        // gives image/jpeg.
        EXPECT_EQ(picture->mimeType().to8Bit(), c.mime);
        // The stored picture data are the exact bytes that were given.
        EXPECT_EQ(TagReader(path).albumArt(), *edits.cover);
    }
}

TEST(TagFileWriter, aFileThatCannotBeWrittenIsLeftAsItWas)
{
    Folder folder;
    TagFileWriter writer;
    const QString readOnly = folder.mp3("read-only.mp3", {.title = "Locked"});
    // Removing the owner's write permission makes this file the ReadOnly case.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup);
    const QString notAudio = folder.file("notes.mp3", QByteArray("just some text, not audio at all\n").repeated(50));

    // A directory path counts as NotAudio, not Missing. Every failure must also carry a non-empty
    // message.
    const struct {
        const char *name;
        QString path;
        TagFileWriter::Failure failure;
    } cases[] = {
        {"read-only", readOnly, TagFileWriter::Failure::ReadOnly},
        {"not audio", notAudio, TagFileWriter::Failure::NotAudio},
        {"missing", folder.path("gone.mp3"), TagFileWriter::Failure::Missing},
        {"folder", folder.root(), TagFileWriter::Failure::NotAudio},
    };
    for (const auto &c : cases) {
        const QByteArray before = testfiles::readBytes(c.path);
        const TagFileWriter::Result result = writer.write(c.path, titleEdit("Changed"));
        EXPECT_EQ(result.failure, c.failure) << c.name;
        EXPECT_FALSE(result.message().isEmpty()) << c.name;
        // A failed write leaves the file's bytes exactly as they were before.
        EXPECT_EQ(testfiles::readBytes(c.path), before) << c.name;
    }
    EXPECT_TRUE(stagingLeftovers(folder.root()).isEmpty());
}

TEST(TagFileWriter, hostileFilesEitherTakeTheEditOrStayByteForByte)
{
    Folder folder;
    TagFileWriter writer;
    // Each hostile variant either takes the new title readably or stays exactly as it was written.
    // A partly changed file fails both checks.
    for (const auto &[name, bytes] : testfiles::hostileVariants()) {
        const QString path = folder.file(name, bytes);
        const TagFileWriter::Result result = writer.write(path, titleEdit("Tamed"));
        if (result.ok())
            EXPECT_EQ(TagReader(path).title(), "Tamed") << name.toStdString();
        else
            EXPECT_EQ(testfiles::readBytes(path), bytes) << name.toStdString();
    }
    EXPECT_TRUE(stagingLeftovers(folder.root()).isEmpty());
}

TEST(TagFileWriter, aFileWithTheLongestNameTheSystemAllowsIsWritten)
{
    Folder folder;
    TagFileWriter writer;
    // 251 characters plus ".mp3" make a 255-character name, the name limit of common Linux file
    // systems. The write succeeding means the staging copy does not need a name longer than the
    // original's.
    const QString path = folder.mp3(QString(251, QLatin1Char('n')) + ".mp3", {.title = "Long"});
    ASSERT_TRUE(QFileInfo::exists(path));
    const TagFileWriter::Result result = writer.write(path, titleEdit("Longer"));
    ASSERT_TRUE(result.ok()) << result.message().toStdString();
    EXPECT_EQ(TagReader(path).title(), "Longer");
}

TEST(TagFileWriter, aSymbolicLinkStaysALinkToTheRewrittenFile)
{
    Folder folder;
    TagFileWriter writer;
    const QString target = folder.mp3("target.mp3", {.title = "Before"});
    const QString link = folder.path("link.mp3");
    ASSERT_TRUE(QFile::link(target, link));

    // The write goes through the link: the link stays a symbolic link and the target gets the new
    // title.
    ASSERT_TRUE(writer.write(link, titleEdit("After")).ok());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TagReader(target).title(), "After");
}

// The writer runs in a child process that dies half-way: by a kill at a stage, or by the file-size
// limit (the disk "fills") while TagLib writes the grown tag into the copy. The original must be
// exactly as it was, and the next write clears what the dead one left.
TEST(TagFileWriter, aWriterKilledHalfWayLeavesTheOriginalIntact)
{
    Folder folder;
    TagFileWriter writer;
    // The small 32-pixel cover keeps the original file small, so the 300-pixel cover in the edits
    // makes the tag grow beyond the original size.
    const QString path = folder.mp3("precious.mp3", {.seconds = 2, .title = "Precious", .genre = "Soul",
                                                     .coverImage = Mp3Fixture::artworkImage(32, 1)});
    const QByteArray original = testfiles::readBytes(path);
    TagEdits grown = titleEdit("Half-written");
    grown.cover = Mp3Fixture::coverBytes({.coverImage = Mp3Fixture::artworkImage(300, 2), .coverFormat = "PNG"});

    enum class Death { KilledAfterCopy, KilledAfterTagging, FileSizeLimit };
    for (const Death death : {Death::KilledAfterCopy, Death::KilledAfterTagging, Death::FileSizeLimit}) {
        // Each way of dying runs in its own forked child, so the parent's test process survives.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (death == Death::FileSizeLimit) {
                // The limit equals the original size: copying the original fits, but writing the
                // grown tag passes the limit. SIGXFSZ is left at its default action, which ends
                // the child by a signal.
                const rlimit limit{static_cast<rlim_t>(original.size()), static_cast<rlim_t>(original.size())};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            writer.write(path, grown, [death](TagFileWriter::Stage stage, const QString &) {
                if ((death == Death::KilledAfterCopy && stage == TagFileWriter::Stage::Copied)
                    || (death == Death::KilledAfterTagging && stage == TagFileWriter::Stage::Tagged))
                    raise(SIGKILL);
            });
            // _exit skips the test framework's teardown in the child. A child that gets here was
            // not killed, and the WIFSIGNALED check fails.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child was meant to die, case " << static_cast<int>(death);
        EXPECT_EQ(testfiles::readBytes(path), original) << "case " << static_cast<int>(death);
    }
    // The dead children's copies must still be there, so the clean-up checked below has something
    // to remove.
    EXPECT_FALSE(stagingLeftovers(folder.root()).isEmpty()) << "the dead writers left their copies";

    // This write in the parent must clear those copies and still keep the untouched genre.
    ASSERT_TRUE(writer.write(path, grown).ok());
    EXPECT_EQ(TagReader(path).title(), "Half-written");
    EXPECT_EQ(TagReader(path).genre(), "Soul");
    EXPECT_TRUE(stagingLeftovers(folder.root()).isEmpty()) << "the next write removed them";
}

// A clean-up (at start, or when a scan meets a copy) takes every copy that no write owns any more,
// whoever made it, and never the copy of a write under way, in this process or in another.
TEST(TagFileWriter, aCleanUpRemovesEveryLeftoverAndNoCopyOfAWriteUnderWay)
{
    Folder folder;
    TagFileWriter writer;
    const QString path = folder.mp3("song.mp3", {.seconds = 1, .title = "Song"});
    // A leftover named with this process's own pid but owned by no write under way; the clean-up
    // must remove it, so a matching pid is not enough to keep a copy.
    const QString own = folder.file(QStringLiteral("%1%2-0123456789abcdef.mp3")
                                        .arg(TagFileWriter::stagingPrefix)
                                        .arg(QCoreApplication::applicationPid()),
                                    "left by an earlier process that had this one's id");
    // Pid 1 is always a running process, yet this copy must go too, so a live pid does not protect
    // a copy that no write owns.
    const QString foreign = folder.file(TagFileWriter::stagingPrefix + "1-fedcba9876543210.mp3", "left by a live id");

    // A write of another process, held half-way.
    int started[2];
    // started tells the parent that the child's copy exists. release is never written, so the
    // child stays blocked until it is killed.
    int release[2];
    ASSERT_EQ(pipe(started), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's callback blocks at Copied, holding its write half-way.
        writer.write(path, titleEdit("Other process"), [&](TagFileWriter::Stage stage, const QString &) {
            if (stage != TagFileWriter::Stage::Copied)
                return;
            char byte = 1;
            (void)!::write(started[1], &byte, 1);
            (void)!::read(release[0], &byte, 1);
        });
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(started[0], &byte, 1), 1);
    // Picks out the child's copy by its pid set between dashes in the name.
    const QStringList otherProcessCopy = stagingLeftovers(folder.root()).filter(QStringLiteral("-%1-").arg(child));
    ASSERT_EQ(otherProcessCopy.size(), 1);

    // A write of this process, held half-way on another thread.
    std::promise<QString> copied;
    std::promise<void> go;
    std::shared_future<void> goSignal = go.get_future().share();
    auto writing = std::async(std::launch::async, [&] {
        // The same writer on another thread blocks at Copied until go is set, and passes out the
        // path of its copy.
        return writer.write(path, titleEdit("This process"), [&](TagFileWriter::Stage stage, const QString &copy) {
            if (stage == TagFileWriter::Stage::Copied) {
                copied.set_value(copy);
                goSignal.wait();
            }
        });
    });
    const QString ownCopy = copied.get_future().get();

    // Both held writes still own their copies at this point, so only the two planted leftovers may
    // go.
    writer.removeLeftovers(folder.root());
    QStringList left = stagingLeftovers(folder.root());
    left.sort();
    QStringList expected{otherProcessCopy.first(), QFileInfo(ownCopy).fileName()};
    expected.sort();
    EXPECT_EQ(left, expected) << "the leftovers went, the copies of both writes under way stayed";
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_FALSE(QFileInfo::exists(foreign));

    // Letting this process's write finish shows that the clean-up did not disturb the copy it
    // needed.
    go.set_value();
    EXPECT_TRUE(writing.get().ok());
    EXPECT_EQ(TagReader(path).title(), "This process");

    // The other writer dies half-way: its copy is a leftover now.
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    for (int fd : {started[0], started[1], release[0], release[1]})
        ::close(fd);
    EXPECT_EQ(stagingLeftovers(folder.root()), otherProcessCopy);
    // removeLeftover takes a single path and deletes that copy now that its owner is gone.
    writer.removeLeftover(folder.path(otherProcessCopy.first()));
    EXPECT_TRUE(stagingLeftovers(folder.root()).isEmpty());
    EXPECT_EQ(TagReader(path).title(), "This process") << "the song itself is never touched";
}

TEST(TagFileWriter, aFullDiskIsReportedAndTheOriginalKept)
{
    // A cover larger than the file, and one that fits in it: there the tag reads back whole, written
    // over sound that the write had no room to move.
    const QByteArray covers[] = {
        Mp3Fixture::coverBytes({.coverImage = Mp3Fixture::artworkImage(300, 3), .coverFormat = "PNG"}),
        QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(12000, '\x5a')};
    // Each cover gets its own Folder and writer, so nothing left by the first case can affect the
    // second.
    for (const QByteArray &cover : covers) {
        SCOPED_TRACE(cover.size());
        Folder folder;
        TagFileWriter writer;
        const QString path = folder.mp3("full.mp3", {.seconds = 2, .title = "Full"});
        const QByteArray original = testfiles::readBytes(path);
        TagEdits grown = titleEdit("Too big");
        grown.cover = cover;

        // The child cannot report through gtest, so it sends its Failure value to the parent as
        // one byte over this pipe.
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // With SIGXFSZ ignored, writing past the limit fails as a full disk does.
            signal(SIGXFSZ, SIG_IGN);
            // The limit equals the original size, so the grown tag cannot be written. With SIGXFSZ
            // ignored, the write returns an error instead of the child dying.
            const rlimit limit{static_cast<rlim_t>(original.size()), static_cast<rlim_t>(original.size())};
            setrlimit(RLIMIT_FSIZE, &limit);
            const auto failure = static_cast<char>(writer.write(path, grown).failure);
            [[maybe_unused]] const auto written = write(pipeEnds[1], &failure, 1);
            _exit(0);
        }
        // The parent closes its write end, so the read gets end-of-file rather than hanging if the
        // child exits without writing.
        close(pipeEnds[1]);
        char failure = -1;
        ASSERT_EQ(read(pipeEnds[0], &failure, 1), 1);
        close(pipeEnds[0]);
        waitpid(child, nullptr, 0);
        // A write past the limit must be reported as NoSpace, with the original bytes kept and no
        // staging copy left.
        EXPECT_EQ(static_cast<TagFileWriter::Failure>(failure), TagFileWriter::Failure::NoSpace);
        EXPECT_EQ(testfiles::readBytes(path), original);
        EXPECT_TRUE(stagingLeftovers(folder.root()).isEmpty());
    }
}
