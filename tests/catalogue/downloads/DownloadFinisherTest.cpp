/*
 * Tests DownloadFinisher::run, which takes a staged file and a Job (media type, target folder,
 * name, track metadata) and returns an Outcome with the landed path, whether tagging worked, and
 * an error. SetUp writes a 3-second MP3 that already carries its own title and artist into a
 * staging folder. One test checks that the catalogue tags land in the file and that the staged
 * file is gone. The other caps the file size so the tags cannot be written, then expects the
 * untouched file in the music folder, nothing left in staging, and one log line for each of the
 * two messages.
 */
#include "catalogue/DownloadFinisher.h"

#include "library/TagReader.h"
#include "library/TestFiles.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/Mp3Fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DownloadFinisherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(staging.isValid());
        ASSERT_TRUE(music.isValid());
        ASSERT_TRUE(testsupport::Mp3Fixture::write(stagedPath(), {.seconds = 3, .title = "Own", .artist = "Own Artist"}));
    }

    QString stagedPath() const { return staging.filePath("body.mp3"); }

    // The 20000-byte album art makes the tagged file larger than the staged one, which the
    // size-limit test depends on.
    DownloadFinisher::Job job() const
    {
        DownloadFinisher::Job job;
        job.stagedPath = stagedPath();
        job.mediaType = QStringLiteral("audio/mpeg");
        job.folder = music.path();
        job.name = QStringLiteral("Title - Artist");
        job.metadata = TrackMetadata{.trackName = "Title",
                                     .artist = "Artist",
                                     .album = "Album",
                                     .genre = "Pop",
                                     .year = "2014",
                                     .albumArt = QByteArray(20000, 'c'),
                                     .track = "3"};
        return job;
    }

    QTemporaryDir staging;
    QTemporaryDir music;
};

} // namespace

TEST_F(DownloadFinisherTest, TheTracksTagsGoIntoTheFileItLandsAs)
{
    const DownloadFinisher::Outcome outcome = DownloadFinisher::run(job());
    // An empty path means the run failed, and the error is printed.
    ASSERT_FALSE(outcome.path.isEmpty()) << outcome.error.toStdString();
    EXPECT_TRUE(outcome.tagged);
    const TagReader reader(outcome.path);
    EXPECT_EQ(reader.title(), "Title");
    EXPECT_EQ(reader.artist(), "Artist");
    EXPECT_EQ(reader.album(), "Album");
    EXPECT_EQ(reader.year(), 2014u);
    EXPECT_EQ(reader.track(), 3u);
    // The staged file no longer exists once the file has landed.
    EXPECT_FALSE(QFileInfo::exists(stagedPath()));
}

// A disk that fills up while the tags are written: TagLib does not say so, and the file it half
// rewrote would land in the music folder. The file lands whole, with its own tags, and the log says why.
TEST_F(DownloadFinisherTest, TagsThatFindNoRoomLeaveTheFileWholeWithItsOwnTags)
{
    // The staged bytes are kept so the landed file can be compared with them byte for byte.
    const QByteArray original = testfiles::readBytes(stagedPath());
    testsupport::LogCapture log;
    DownloadFinisher::Outcome outcome;
    {
        // Room for a copy of the file, not for the tags that would grow it.
        const testsupport::FileSizeLimit limit(rlim_t(original.size()));
        ASSERT_TRUE(limit.applied());
        outcome = DownloadFinisher::run(job());
    }
    ASSERT_FALSE(outcome.path.isEmpty()) << outcome.error.toStdString();
    EXPECT_FALSE(outcome.tagged);
    EXPECT_EQ(testfiles::readBytes(outcome.path), original) << "the file is whole";
    // Hidden files are listed too, so the check also fails if a leftover temporary file sits
    // beside the landed one.
    EXPECT_EQ(QDir(music.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(outcome.path).fileName()});
    EXPECT_EQ(QDir(staging.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    // Each message must appear exactly once, and the full log is printed if not.
    EXPECT_EQ(log.lines().filter("Could not tag").size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.lines().filter("There is not enough free disk space.").size(), 1);
}
