/*
 * Tests FileDownload, which fetches an HTTP address into a part file under a shared temporary
 * directory and moves it to its destination only on success. It reports progress through the
 * sizeKnown, progressed, finished and failed signals. Watched records every signal and runs one
 * download until its first end, and the fixture empties the temporary directory before each test
 * so leftovers can be counted. Beyond plain success and failures by kind, the tests cover cancel
 * and destruction, resuming a kept part with Range and If-Range, and falling back to the whole
 * file when a resume cannot be joined. They also cover pruning old parts, full disks, an existing
 * destination, a move across file systems and two downloads aimed at one name.
 */
#include "net/FileDownload.h"

#include "support/FakeHttpServer.h"
#include "support/FileSizeLimit.h"
#include "support/Wait.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using net::Error;
using net::FileDownload;
using testsupport::FakeHttpServer;
using testsupport::FakeResponse;
using testsupport::waitUntil;

namespace {

// Fills size bytes with a pattern that shifts by one every 251 bytes, so it does not repeat on a
// 256-byte period and a part joined at the wrong offset differs from the real body; byte 251 is
// (1757 + 1) & 0xff = 222.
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
    // A file that cannot be opened reads as empty, so a missing destination compares unequal to
    // any non-empty body.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList temporaryFiles()
{
    // System and Hidden are listed too, so a dot file or a link to a device, as the full-disk
    // tests make, still counts as left behind.
    return QDir(FileDownload::temporaryDirectory()).entryList(QDir::Files | QDir::System | QDir::Hidden);
}

// One download with its reports.
struct Watched {
    std::unique_ptr<FileDownload> download;
    // ends counts finished and failed together, so a second report of either kind shows as ends >
    // 1.
    int ends = 0;
    std::optional<QString> finishedPath;
    std::optional<Error> error;
    QList<qint64> sizes;
    // -1 means no progress yet; tests wait for a positive value to know bytes have reached the
    // part file.
    qint64 lastReceived = -1;

    // The signals are connected before anything starts, and resume stays off unless asked, so each
    // test states whether a kept part may be used.
    Watched(const QUrl &url, const QString &destination, bool resume = false)
        : download(std::make_unique<FileDownload>(url, destination))
    {
        download->setAllowResume(resume);
        QObject::connect(download.get(), &FileDownload::sizeKnown, [this](qint64 total) { sizes.append(total); });
        QObject::connect(download.get(), &FileDownload::progressed,
                         [this](qint64 received, qint64) { lastReceived = received; });
        QObject::connect(download.get(), &FileDownload::finished, [this](const QString &path) {
            ++ends;
            finishedPath = path;
        });
        QObject::connect(download.get(), &FileDownload::failed, [this](const Error &e) {
            ++ends;
            error = e;
        });
    }
    bool run()
    {
        download->start();
        // Waits up to 10 s for the first end of either kind; false means neither signal came.
        return waitUntil([this] { return ends > 0; }, 10000);
    }
};

class FileDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(music.isValid());
        // The temporary directory is shared by every download, so it is emptied first; otherwise
        // temporaryFiles() would see parts left by earlier tests.
        QDir(FileDownload::temporaryDirectory()).removeRecursively();
    }
    // Each test writes into its own temporary music folder, so destinations never collide across
    // tests.
    QString destination(const QString &name = "A - B.mp3") const { return music.filePath(name); }

    QTemporaryDir music;
    FakeHttpServer server;
};

} // namespace

TEST_F(FileDownloadTest, FinishedFileAppearsUnderItsNameWithSizeAndProgressReported)
{
    const QByteArray body = sampleBytes(300000);
    FakeResponse served = FakeResponse::text(body, "audio/mpeg");
    // 64000-byte chunks split the 300000-byte body into five sends, yet sizeKnown must fire once
    // with the full size.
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
    // Only the final name is in the folder, with no other regular file beside it.
    EXPECT_EQ(QDir(music.path()).entryList(QDir::Files), QStringList{"A - B.mp3"});
}

TEST_F(FileDownloadTest, FailuresLeaveNoFileUnderTheRealNameAndNoTemporaryFile)
{
    FakeResponse cut = FakeResponse::text(sampleBytes(200000), "audio/mpeg");
    // The connection closes after 50000 of 200000 bytes, a transport failure in the middle of the
    // body.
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
        // Resume is off here, so every failure must leave neither the destination nor a part
        // behind.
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
    // Waits until some bytes have arrived, so cancel meets a running download with a part on disk.
    ASSERT_TRUE(waitUntil([&] { return watched.lastReceived > 0; }));
    EXPECT_TRUE(watched.download->isRunning());
    EXPECT_TRUE(QFileInfo::exists(watched.download->temporaryPath()));

    // cancel reports synchronously: ends is already 1 the moment it returns, with no waiting.
    watched.download->cancel();
    EXPECT_EQ(watched.ends, 1);
    ASSERT_TRUE(watched.error.has_value());
    EXPECT_EQ(watched.error->kind(), Error::Kind::Cancelled);
    EXPECT_FALSE(watched.download->isRunning());
    EXPECT_FALSE(QFileInfo::exists(destination()));
    EXPECT_TRUE(temporaryFiles().isEmpty());

    // A second cancel on a download that has ended must emit nothing; the 200 ms wait gives any
    // queued report time to arrive.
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
    // Destroying the object while it runs must remove its part without emitting either finished or
    // failed.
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
        // The ETag gives the kept part a validator, which the resume must send back as If-Range.
        response.extraHeaders.append(qMakePair(QByteArray("ETag"), QByteArray("\"v1\"")));
        // Only the first answer is cut, at 40000 bytes; served makes every later one whole.
        if (served++ == 0)
            response.closeAfterBytes = 40000;
        return response;
    });

    Watched first(server.url("/song.mp3"), destination(), true);
    ASSERT_TRUE(first.run());
    ASSERT_TRUE(first.error.has_value());
    EXPECT_FALSE(QFileInfo::exists(destination()));
    // With resume allowed the part survives the failure; it holds at most 40000 bytes, since the
    // connection closed there.
    const qint64 kept = QFileInfo(first.download->temporaryPath()).size();
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, 40000);

    Watched second(server.url("/song.mp3"), destination(), true);
    // A new download for the same address and destination picks the same temporary path, which is
    // how it finds the kept part.
    EXPECT_EQ(second.download->temporaryPath(), first.download->temporaryPath());
    ASSERT_TRUE(second.run());
    ASSERT_FALSE(second.error.has_value()) << second.error->description().toStdString();
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].headers.value("range"), QByteArray());
    // The resume asks from the first missing byte: with kept = 40000 the header reads
    // bytes=40000-.
    EXPECT_EQ(server.requests()[1].headers.value("range"), "bytes=" + QByteArray::number(kept) + "-");
    EXPECT_EQ(server.requests()[1].headers.value("if-range"), "\"v1\"");
    // sizeKnown reports the whole file's size, not the size of the remaining range.
    EXPECT_EQ(second.sizes, QList<qint64>{body.size()});
    EXPECT_EQ(readFile(destination()), body);
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

// A file served with a validator whose first answer breaks off; what the server does with the
// resume decides the rest.
struct BreakingServer {
    QByteArray body;
    QByteArray etag;
    QByteArray lastModified;
    // When false, a mismatched If-Range is ignored and the range is served as if the file were
    // unchanged.
    bool honoursIfRange = true;
    int served = 0;

    testsupport::FakeResponse answer(const testsupport::FakeRequest &request)
    {
        FakeResponse response = FakeResponse::text(body, "audio/mpeg");
        if (!etag.isEmpty())
            response.extraHeaders.append(qMakePair(QByteArray("ETag"), QByteArray(etag)));
        if (!lastModified.isEmpty())
            response.extraHeaders.append(qMakePair(QByteArray("Last-Modified"), QByteArray(lastModified)));
        const QByteArray ifRange = request.headers.value("if-range");
        // If-Range matches when it equals either the current ETag or the current Last-Modified;
        // any other value counts as a changed file.
        if (honoursIfRange && !ifRange.isEmpty() && ifRange != etag && ifRange != lastModified)
            response.acceptRanges = false; // the file changed: the whole new one comes
        // Only the first answer breaks, after a third of the body: 30000 of 90000 bytes.
        if (served++ == 0)
            response.closeAfterBytes = body.size() / 3;
        return response;
    }
};

TEST_F(FileDownloadTest, AFileThatChangedBetweenTheBreakAndTheResumeIsFetchedWholeNeverSpliced)
{
    // after differs from before in content, and longer also in length, so a splice of old and new
    // bytes can never equal the changed body.
    const QByteArray before = sampleBytes(90000);
    const QByteArray after = QByteArray(90000, 'n');
    const QByteArray longer = QByteArray(120000, 'l');
    struct Case {
        const char *name;
        QByteArray etag, lastModified;
        bool honoursIfRange;
        QByteArray changedBody, changedEtag, changedLastModified;
        bool expectRangeAsked;
    };
    // Where the server ignores If-Range, the download itself must notice the change from the
    // answer's validator or length. With no validator, or only a weak ETag, nothing vouches for
    // the kept part, so no Range is asked at all.
    const Case cases[] = {
        {"new ETag, server honours If-Range", "\"a\"", "", true, after, "\"b\"", "", true},
        {"new Last-Modified, server honours If-Range", "", "Mon, 07 Dec 2026 10:00:00 GMT", true, after, "",
         "Tue, 08 Dec 2026 10:00:00 GMT", true},
        {"new ETag, server ignores If-Range", "\"a\"", "", false, after, "\"b\"", "", true},
        {"other length, server ignores If-Range and names no validator", "\"a\"", "", false, longer, "", "", true},
        {"same length, server ignores If-Range and names no validator", "\"a\"", "", false, after, "", "", true},
        {"same length, server ignores If-Range and names a Last-Modified date only", "\"a\"",
         "Mon, 07 Dec 2026 10:00:00 GMT", false, after, "", "Mon, 07 Dec 2026 10:00:00 GMT", true},
        {"no validator at all", "", "", true, after, "", "", false},
        {"a weak ETag only", "W/\"a\"", "", true, after, "W/\"b\"", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BreakingServer site{before, c.etag, c.lastModified, c.honoursIfRange};
        server.clearRequests();
        server.route("/song.mp3", [&site](const testsupport::FakeRequest &request) { return site.answer(request); });
        const QString target = destination(QString::fromLatin1(c.name) + ".mp3");

        Watched first(server.url("/song.mp3"), target, true);
        ASSERT_TRUE(first.run());
        ASSERT_TRUE(first.error.has_value());
        // The file changes between the two runs: body and validators are swapped before the resume
        // starts.
        site.body = c.changedBody;
        site.etag = c.changedEtag;
        site.lastModified = c.changedLastModified;

        Watched second(server.url("/song.mp3"), target, true);
        ASSERT_TRUE(second.run());
        ASSERT_FALSE(second.error.has_value()) << second.error->description().toStdString();
        // Counting n bytes shows how much of a spliced result came from the new body.
        EXPECT_TRUE(readFile(target) == c.changedBody) << "the file holds " << readFile(target).count('n') << " new bytes of "
                                                      << readFile(target).size();
        // Request 1 is the resume, and whether it carried Range depends only on whether a usable
        // validator was kept.
        EXPECT_EQ(server.requests().at(1).headers.contains("range"), c.expectRangeAsked);
        // constLast allows a size told before starting over; only the final one must be the
        // changed file's.
        EXPECT_EQ(second.sizes.constLast(), c.changedBody.size());
        EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(", ").toStdString();
    }
}

// The server answers the resume with a part that is not the rest of the kept file, or that does
// not name the kept file's validator: the kept part goes and the whole file is fetched once more,
// never a piece joined to the kept bytes, also when the refused part carries no body at all.
TEST_F(FileDownloadTest, APartThatIsNotTheRestOfTheKeptFileStartsOverOnce)
{
    const QByteArray body = sampleBytes(90000);
    const qint64 size = body.size();
    // restFrom names exactly the missing tail: from 30000 it gives bytes 30000-89999/90000.
    const auto restFrom = [size](qint64 from) {
        return "bytes " + QByteArray::number(from) + "-" + QByteArray::number(size - 1) + "/" + QByteArray::number(size);
    };
    const auto nothing = [](qint64) { return QByteArray(); };
    struct Case {
        const char *name;
        std::function<QByteArray(qint64 from)> contentRange; // for a resume from `from`; empty: none
        std::function<QByteArray(qint64 from)> part;
        bool namesValidator = true; // the part names the kept file's ETag
    };
    // Each case answers the resume with a 206 that cannot be appended: a wrong start, an early
    // end, an unknown total, no range, a first-byte range, or the right range without the ETag.
    const Case cases[] = {
        {"starts before the kept part ends", [&](qint64) { return "bytes 0-" + QByteArray::number(size - 1) + "/"
                                                                    + QByteArray::number(size); },
         [&](qint64) { return body; }},
        {"ends before the file ends",
         [&](qint64 from) {
             return "bytes " + QByteArray::number(from) + "-" + QByteArray::number(from + 999) + "/"
                    + QByteArray::number(size);
         },
         [&](qint64 from) { return body.mid(from, 1000); }},
        {"names no length",
         [&](qint64 from) { return "bytes " + QByteArray::number(from) + "-" + QByteArray::number(size - 1) + "/*"; },
         [&](qint64 from) { return body.mid(from); }},
        // Content-Length: 0, so that the answer ends as soon as its headers are in.
        {"empty, naming no range", nothing, nothing},
        {"empty, naming the first byte of a file of the same length",
         [&](qint64) { return "bytes 0-0/" + QByteArray::number(size); }, nothing},
        {"empty, naming the rest but no validator", restFrom, nothing, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        int served = 0;
        server.route("/song.mp3", [&](const testsupport::FakeRequest &request) {
            FakeResponse response = FakeResponse::text(body, "audio/mpeg");
            // Only the first answer breaks, at 30000 bytes, so the kept part holds at most that
            // much.
            if (served++ == 0)
                response.closeAfterBytes = 30000;
            const QByteArray range = request.headers.value("range");
            // The first, whole answer always names the ETag; a 206 names it only when the case
            // says so.
            if (range.isEmpty() || c.namesValidator)
                response.extraHeaders.append(qMakePair(QByteArray("ETag"), QByteArray("\"same\"")));
            if (!range.isEmpty()) {
                // The start is parsed from a header of the form bytes=N-: the six characters of
                // bytes= are skipped, and the digits up to the dash are read.
                const qint64 from = range.mid(6, range.indexOf('-') - 6).toLongLong();
                response.status = 206;
                // The status is 206 even when the case's part is empty.
                response.body = c.part(from);
                if (const QByteArray contentRange = c.contentRange(from); !contentRange.isEmpty())
                    response.extraHeaders.append(qMakePair(QByteArray("Content-Range"), contentRange));
            }
            return response;
        });
        const QString target = destination(QString::fromLatin1(c.name) + ".mp3");
        Watched first(server.url("/song.mp3"), target, true);
        ASSERT_TRUE(first.run());
        ASSERT_TRUE(first.error.has_value());

        Watched second(server.url("/song.mp3"), target, true);
        ASSERT_TRUE(second.run());
        ASSERT_FALSE(second.error.has_value()) << second.error->description().toStdString();
        EXPECT_TRUE(readFile(target) == body) << "the file holds " << readFile(target).size() << " bytes";
        EXPECT_EQ(second.sizes, QList<qint64>{size}) << "the whole file's size, told once";
        EXPECT_EQ(second.ends, 1);
        // Exactly three requests: the broken first, the refused resume, and one whole refetch
        // without Range.
        ASSERT_EQ(server.requests().size(), 3);
        EXPECT_TRUE(server.requests().at(1).headers.contains("range"));
        EXPECT_FALSE(server.requests().at(2).headers.contains("range")) << "the whole file, once";
        EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(", ").toStdString();
    }
}

TEST_F(FileDownloadTest, AnUnchangedFileResumesWithItsValidatorAndAWrongPartIsRefused)
{
    const QByteArray body = sampleBytes(90000);
    // Only a Last-Modified date serves as validator here, and it stays the same on every answer,
    // so the resume must be honoured.
    BreakingServer site{body, "", "Mon, 07 Dec 2026 10:00:00 GMT", true};
    server.route("/song.mp3", [&site](const testsupport::FakeRequest &request) { return site.answer(request); });
    Watched first(server.url("/song.mp3"), destination(), true);
    ASSERT_TRUE(first.run());
    ASSERT_TRUE(first.error.has_value());
    const qint64 kept = QFileInfo(first.download->temporaryPath()).size();
    ASSERT_GT(kept, 0);

    Watched second(server.url("/song.mp3"), destination(), true);
    ASSERT_TRUE(second.run());
    ASSERT_FALSE(second.error.has_value()) << second.error->description().toStdString();
    EXPECT_EQ(readFile(destination()), body);
    const testsupport::FakeRequest resume = server.requests().at(1);
    EXPECT_EQ(resume.headers.value("range"), "bytes=" + QByteArray::number(kept) + "-");
    // If-Range carries the date exactly as the server sent it.
    EXPECT_EQ(resume.headers.value("if-range"), "Mon, 07 Dec 2026 10:00:00 GMT");
}

TEST_F(FileDownloadTest, ResumeStartsOverWhenTheServerIgnoresOrRefusesTheRange)
{
    const QByteArray body = sampleBytes(50000);
    struct Case {
        const char *name;
        bool serverHonoursRanges;
        QByteArray bodyOnResume; // the same file, or one shorter than what was kept (416)
    };
    // In the second case the 5000-byte body ends before the roughly 20000 kept bytes, so the
    // resume's range starts past its end.
    const Case cases[] = {
        {"server sends the whole file", false, body},
        {"partial longer than the file", true, body.left(5000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int served = 0;
        server.route("/song.mp3", [&](const testsupport::FakeRequest &) {
            FakeResponse response = FakeResponse::text(served == 0 ? body : c.bodyOnResume, "audio/mpeg");
            response.extraHeaders.append(qMakePair(QByteArray("ETag"), QByteArray("\"same\"")));
            // The first answer always allows ranges, so that a part is kept; the resume's answer
            // allows them only when the case says so.
            response.acceptRanges = served == 0 || c.serverHonoursRanges;
            if (served++ == 0)
                response.closeAfterBytes = 20000;
            return response;
        });
        const QString target = destination(QString::fromLatin1(c.name) + ".mp3");
        Watched first(server.url("/song.mp3"), target, true);
        ASSERT_TRUE(first.run());
        ASSERT_TRUE(first.error.has_value());

        Watched watched(server.url("/song.mp3"), target, true);
        ASSERT_TRUE(watched.run());
        ASSERT_FALSE(watched.error.has_value()) << watched.error->description().toStdString();
        // The result is whatever the server now serves whole, with no kept bytes in front of it.
        EXPECT_EQ(readFile(target), c.bodyOnResume);
        EXPECT_TRUE(temporaryFiles().isEmpty());
    }
}

TEST_F(FileDownloadTest, PruningRemovesOldPartsThenTheOldestBeyondTheTotalButNoRunningOne)
{
    // Parts are placed by hand, so the directory must exist before any download has made it.
    QDir().mkpath(FileDownload::temporaryDirectory());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto place = [](const QString &name, int size, const QDateTime &written) {
        QFile file(FileDownload::temporaryDirectory() + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        file.flush(); // before the time is set, which a later write would overwrite
        EXPECT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    };
    // A week in seconds, the age limit handed to prunePartialFiles below.
    constexpr qint64 week = 7 * 24 * 3600;
    // The stale pair is an hour past a week old; the three 400-byte parts are 1, 60 and 120
    // minutes old.
    place("stale.part", 10, now.addSecs(-week - 3600));
    place("stale.part.validator", 10, now.addSecs(-week - 3600));
    place("newest.part", 400, now.addSecs(-60));
    place("middle.part", 400, now.addSecs(-3600));
    place("middle.part.validator", 20, now.addSecs(-3600));
    place("oldest.part", 400, now.addSecs(-7200));
    place("oldest.part.validator", 20, now.addSecs(-7200));

    // A running download's part is never touched, however old the folder's others are.
    FakeResponse slow = FakeResponse::text(sampleBytes(100000), "audio/mpeg");
    slow.chunkSize = 1000;
    slow.chunkPauseMs = 50;
    server.route("/slow.mp3", slow);
    Watched running(server.url("/slow.mp3"), destination());
    running.download->start();
    ASSERT_TRUE(waitUntil([&] { return running.lastReceived > 0; }));
    // The running part is aged two weeks, so only the rule for running downloads can keep it.
    QFile(running.download->temporaryPath()).setFileTime(now.addSecs(-2 * week), QFileDevice::FileModificationTime);

    // Four removals: the stale pair by age, then the oldest part and its validator, because the
    // placed files left total 400+400+20+400+20 = 1240 over 1000, and dropping the oldest pair
    // brings them to 820.
    EXPECT_EQ(FileDownload::prunePartialFiles(week, 1000), 4);
    QStringList left = temporaryFiles();
    left.sort();
    QStringList expected{"middle.part", "middle.part.validator", "newest.part",
                         QFileInfo(running.download->temporaryPath()).fileName()};
    expected.sort();
    EXPECT_EQ(left, expected);
    // cancel ends the slow download and removes its part before the fixture is torn down.
    running.download->cancel();
}

TEST_F(FileDownloadTest, AFullDiskIsAFailure)
{
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    server.route("/song.mp3", FakeResponse::text(sampleBytes(20000), "audio/mpeg"));
    Watched watched(server.url("/song.mp3"), destination());
    QDir().mkpath(FileDownload::temporaryDirectory());
    // The part's path is made a link to /dev/full before start, so every write to it fails for
    // lack of space.
    ASSERT_TRUE(QFile::link("/dev/full", watched.download->temporaryPath()));

    ASSERT_TRUE(watched.run());
    ASSERT_TRUE(watched.error.has_value());
    EXPECT_EQ(watched.error->kind(), Error::Kind::File);
    EXPECT_FALSE(QFileInfo::exists(destination()));
    // The part is removed on failure even though it is a link.
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

// The failure names what the system said, whether the write that met the end of the room failed
// at once or first stopped short, rather than "Unknown error".
TEST_F(FileDownloadTest, AWriteThatRunsOutOfRoomNamesTheSystemsReason)
{
    server.route("/song.mp3", FakeResponse::text(sampleBytes(200000), "audio/mpeg"));
    // expected is an errno value whose system message must appear in the failure's description.
    const auto expectNamed = [&](Watched &watched, int expected) {
        ASSERT_TRUE(watched.error.has_value());
        const QString description = watched.error->description();
        EXPECT_TRUE(description.contains(QString::fromLocal8Bit(std::strerror(expected)))) << description.toStdString();
        EXPECT_FALSE(QFileInfo::exists(destination()));
        EXPECT_TRUE(temporaryFiles().isEmpty());
    };
    {
        SCOPED_TRACE("stopping short");
        Watched watched(server.url("/song.mp3"), destination());
        bool ended = false;
        {
            // The size limit lasts only for this block: a write crossing 50001 bytes stops short,
            // and the next write fails with EFBIG.
            const testsupport::FileSizeLimit limit(50001);
            ASSERT_TRUE(limit.applied());
            ended = watched.run();
        }
        ASSERT_TRUE(ended);
        expectNamed(watched, EFBIG);
    }
    // The second half runs only where /dev/full exists; there a write fails at once with ENOSPC.
    if (QFileInfo::exists("/dev/full")) {
        SCOPED_TRACE("a full disk");
        Watched watched(server.url("/song.mp3"), destination());
        QDir().mkpath(FileDownload::temporaryDirectory());
        ASSERT_TRUE(QFile::link("/dev/full", watched.download->temporaryPath()));
        ASSERT_TRUE(watched.run());
        expectNamed(watched, ENOSPC);
    }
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
    // Finding the name taken is a File failure, and the existing content stays byte for byte.
    EXPECT_EQ(watched.error->kind(), Error::Kind::File);
    EXPECT_EQ(readFile(destination()), "the user's own file");
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(FileDownloadTest, MovesAcrossFileSystemsWithoutAPartialUnderTheRealName)
{
    // /dev/shm is usually a separate in-memory file system, so the final move cannot be a plain
    // rename within one file system.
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
    // Hidden is listed too, so a hidden copy made in the target folder during the move would show
    // up here.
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
    // Each download gets its own temporary path even for one destination, checked right after both
    // have started.
    EXPECT_NE(first.download->temporaryPath(), second.download->temporaryPath());
    ASSERT_TRUE(waitUntil([&] { return first.ends > 0 && second.ends > 0; }, 10000));
    // One of them takes the name; the other finds it taken and fails without touching it.
    EXPECT_NE(first.error.has_value(), second.error.has_value());
    // The destination holds the complete body, whichever download took the name.
    EXPECT_EQ(readFile(destination()), sampleBytes(30000));
    EXPECT_TRUE(temporaryFiles().isEmpty());
}
