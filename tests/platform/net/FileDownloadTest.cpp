#include "net/FileDownload.h"

#include "support/FakeHttpServer.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using net::Error;
using net::FileDownload;
using testsupport::FakeHttpServer;
using testsupport::FakeResponse;
using testsupport::waitUntil;

namespace {

QByteArray sampleBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList temporaryFiles()
{
    return QDir(FileDownload::temporaryDirectory()).entryList(QDir::Files | QDir::System | QDir::Hidden);
}

// One download with its reports.
struct Watched {
    std::unique_ptr<FileDownload> download;
    int ends = 0;
    std::optional<QString> finishedPath;
    std::optional<Error> error;
    QList<qint64> sizes;
    qint64 lastReceived = -1;

    Watched(const QUrl &url, const QString &destination, bool resume = false)
        : download(std::make_unique<FileDownload>(url, destination))
    {
        download->setAllowResume(resume);
        download->setSizeCallback([this](qint64 total) { sizes.append(total); });
        download->setProgressCallback([this](qint64 received, qint64) { lastReceived = received; });
        download->setCompletion([this](const QString &path) { ++ends; finishedPath = path; },
                                [this](const Error &e) { ++ends; error = e; });
    }
    bool run()
    {
        download->start();
        return waitUntil([this] { return ends > 0; }, 10000);
    }
};

class FileDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(music.isValid());
        QDir(FileDownload::temporaryDirectory()).removeRecursively();
    }
    QString destination(const QString &name = "A - B.mp3") const { return music.filePath(name); }

    QTemporaryDir music;
    FakeHttpServer server;
};

} // namespace

TEST_F(FileDownloadTest, FinishedFileAppearsUnderItsNameWithSizeAndProgressReported)
{
    const QByteArray body = sampleBytes(300000);
    FakeResponse served = FakeResponse::text(body, "audio/mpeg");
    served.chunkSize = 64000;
    server.route("/song.mp3", served);

    Watched watched(server.url("/song.mp3"), destination());
    ASSERT_TRUE(watched.run());
    ASSERT_FALSE(watched.error.has_value()) << watched.error->description().toStdString();
    EXPECT_EQ(watched.ends, 1);
    EXPECT_EQ(watched.finishedPath, destination());
    EXPECT_EQ(readFile(destination()), body);
    EXPECT_EQ(watched.sizes, QList<qint64>{body.size()});
    EXPECT_EQ(watched.lastReceived, body.size());
    EXPECT_TRUE(temporaryFiles().isEmpty());
    EXPECT_EQ(QDir(music.path()).entryList(QDir::Files), QStringList{"A - B.mp3"});
}

TEST_F(FileDownloadTest, FailuresLeaveNoFileUnderTheRealNameAndNoTemporaryFile)
{
    FakeResponse cut = FakeResponse::text(sampleBytes(200000), "audio/mpeg");
    cut.closeAfterBytes = 50000;
    server.route("/cut.mp3", cut);
    server.route("/missing.mp3", FakeResponse::text("not here", "text/html", 404));
    server.route("/song.mp3", FakeResponse::text(sampleBytes(1000), "audio/mpeg"));

    struct Case {
        const char *name;
        QUrl url;
        QString destination;
        Error::Kind kind;
    };
    const Case cases[] = {
        {"cut mid-way", server.url("/cut.mp3"), destination(), Error::Kind::Transport},
        {"status 404", server.url("/missing.mp3"), destination(), Error::Kind::HttpStatus},
        {"refused", FakeHttpServer::refusedUrl("/song.mp3"), destination(), Error::Kind::Transport},
        {"destination folder missing", server.url("/song.mp3"), music.filePath("no such folder/A - B.mp3"),
         Error::Kind::File},
        {"not an http address", QUrl("file:///etc/hostname"), destination(), Error::Kind::UnsupportedAddress},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Watched watched(c.url, c.destination);
        ASSERT_TRUE(watched.run());
        EXPECT_EQ(watched.ends, 1);
        ASSERT_TRUE(watched.error.has_value());
        EXPECT_EQ(watched.error->kind(), c.kind);
        EXPECT_FALSE(watched.error->description().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(c.destination));
        EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(",").toStdString();
        EXPECT_EQ(QDir(music.path()).entryList(QDir::Files), QStringList{});
    }
}

TEST_F(FileDownloadTest, CancelIsReportedAsAFailureBeforeCancelReturns)
{
    FakeResponse slow = FakeResponse::text(sampleBytes(100000), "audio/mpeg");
    slow.chunkSize = 1000;
    slow.chunkPauseMs = 20;
    server.route("/slow.mp3", slow);
    Watched watched(server.url("/slow.mp3"), destination());
    watched.download->start();
    ASSERT_TRUE(waitUntil([&] { return watched.lastReceived > 0; }));
    EXPECT_TRUE(watched.download->isRunning());
    EXPECT_TRUE(QFileInfo::exists(watched.download->temporaryPath()));

    watched.download->cancel();
    EXPECT_EQ(watched.ends, 1);
    ASSERT_TRUE(watched.error.has_value());
    EXPECT_EQ(watched.error->kind(), Error::Kind::Cancelled);
    EXPECT_FALSE(watched.download->isRunning());
    EXPECT_FALSE(QFileInfo::exists(destination()));
    EXPECT_TRUE(temporaryFiles().isEmpty());

    watched.download->cancel(); // nothing more to report
    EXPECT_FALSE(waitUntil([&] { return watched.ends > 1; }, 200));
}

TEST_F(FileDownloadTest, DestroyingARunningDownloadRemovesItsTemporaryFile)
{
    FakeResponse slow = FakeResponse::text(sampleBytes(100000), "audio/mpeg");
    slow.chunkSize = 1000;
    slow.chunkPauseMs = 20;
    server.route("/slow.mp3", slow);
    Watched watched(server.url("/slow.mp3"), destination());
    watched.download->start();
    ASSERT_TRUE(waitUntil([&] { return watched.lastReceived > 0; }));
    watched.download.reset();
    EXPECT_EQ(watched.ends, 0);
    EXPECT_TRUE(temporaryFiles().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(destination()));
}

TEST_F(FileDownloadTest, InterruptedDownloadResumesWithARange)
{
    const QByteArray body = sampleBytes(120000);
    int served = 0;
    server.route("/song.mp3", [&](const testsupport::FakeRequest &) {
        FakeResponse response = FakeResponse::text(body, "audio/mpeg");
        if (served++ == 0)
            response.closeAfterBytes = 40000;
        return response;
    });

    Watched first(server.url("/song.mp3"), destination(), true);
    ASSERT_TRUE(first.run());
    ASSERT_TRUE(first.error.has_value());
    EXPECT_FALSE(QFileInfo::exists(destination()));
    const qint64 kept = QFileInfo(first.download->temporaryPath()).size();
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, 40000);

    Watched second(server.url("/song.mp3"), destination(), true);
    EXPECT_EQ(second.download->temporaryPath(), first.download->temporaryPath());
    ASSERT_TRUE(second.run());
    ASSERT_FALSE(second.error.has_value()) << second.error->description().toStdString();
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].headers.value("range"), QByteArray());
    EXPECT_EQ(server.requests()[1].headers.value("range"), "bytes=" + QByteArray::number(kept) + "-");
    EXPECT_EQ(second.sizes, QList<qint64>{body.size()});
    EXPECT_EQ(readFile(destination()), body);
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(FileDownloadTest, ResumeStartsOverWhenTheServerIgnoresOrRefusesTheRange)
{
    const QByteArray body = sampleBytes(50000);
    struct Case {
        const char *name;
        QByteArray partial; // what an earlier attempt left behind
        bool serverHonoursRanges;
    };
    const Case cases[] = {
        {"server sends the whole file", body.left(1000), false},
        {"partial longer than the file", sampleBytes(60000), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeResponse response = FakeResponse::text(body, "audio/mpeg");
        response.acceptRanges = c.serverHonoursRanges;
        server.route("/song.mp3", response);
        const QString target = destination(QString::fromLatin1(c.name) + ".mp3");
        Watched watched(server.url("/song.mp3"), target, true);
        QDir().mkpath(FileDownload::temporaryDirectory());
        QFile partial(watched.download->temporaryPath());
        ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
        partial.write(c.partial);
        partial.close();

        ASSERT_TRUE(watched.run());
        ASSERT_FALSE(watched.error.has_value()) << watched.error->description().toStdString();
        EXPECT_EQ(readFile(target), body);
        EXPECT_TRUE(temporaryFiles().isEmpty());
    }
}

TEST_F(FileDownloadTest, AFullDiskIsAFailure)
{
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    server.route("/song.mp3", FakeResponse::text(sampleBytes(20000), "audio/mpeg"));
    Watched watched(server.url("/song.mp3"), destination());
    QDir().mkpath(FileDownload::temporaryDirectory());
    ASSERT_TRUE(QFile::link("/dev/full", watched.download->temporaryPath()));

    ASSERT_TRUE(watched.run());
    ASSERT_TRUE(watched.error.has_value());
    EXPECT_EQ(watched.error->kind(), Error::Kind::File);
    EXPECT_FALSE(QFileInfo::exists(destination()));
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(FileDownloadTest, AnExistingFileIsNeverReplaced)
{
    server.route("/song.mp3", FakeResponse::text(sampleBytes(1000), "audio/mpeg"));
    QFile existing(destination());
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the user's own file");
    existing.close();

    Watched watched(server.url("/song.mp3"), destination());
    ASSERT_TRUE(watched.run());
    ASSERT_TRUE(watched.error.has_value());
    EXPECT_EQ(watched.error->kind(), Error::Kind::File);
    EXPECT_EQ(readFile(destination()), "the user's own file");
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(FileDownloadTest, MovesAcrossFileSystemsWithoutAPartialUnderTheRealName)
{
    QTemporaryDir other("/dev/shm/melodrift-test-XXXXXX");
    if (!other.isValid() || QFileInfo(other.path()).isSymLink())
        GTEST_SKIP() << "no second file system here";
    const QByteArray body = sampleBytes(70000);
    server.route("/song.mp3", FakeResponse::text(body, "audio/mpeg"));
    const QString target = other.filePath("A - B.mp3");
    Watched watched(server.url("/song.mp3"), target);
    ASSERT_TRUE(watched.run());
    ASSERT_FALSE(watched.error.has_value()) << watched.error->description().toStdString();
    EXPECT_EQ(readFile(target), body);
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"A - B.mp3"});
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(FileDownloadTest, TwoDownloadsToOneDestinationDoNotShareATemporaryFile)
{
    FakeResponse slow = FakeResponse::text(sampleBytes(30000), "audio/mpeg");
    slow.chunkSize = 5000;
    slow.chunkPauseMs = 10;
    server.route("/song.mp3", slow);
    Watched first(server.url("/song.mp3"), destination());
    Watched second(server.url("/song.mp3"), destination());
    first.download->start();
    second.download->start();
    EXPECT_NE(first.download->temporaryPath(), second.download->temporaryPath());
    ASSERT_TRUE(waitUntil([&] { return first.ends > 0 && second.ends > 0; }, 10000));
    // One of them takes the name; the other finds it taken and fails without touching it.
    EXPECT_NE(first.error.has_value(), second.error.has_value());
    EXPECT_EQ(readFile(destination()), sampleBytes(30000));
    EXPECT_TRUE(temporaryFiles().isEmpty());
}
