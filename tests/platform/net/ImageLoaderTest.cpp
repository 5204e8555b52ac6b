/*
 * Tests net::ImageLoader, which fetches images through an HttpClient, keeps decoded images in
 * memory under a byte budget, and keeps fetched bytes in a disk cache directory. The helpers build
 * solid-colour PNGs for FakeHttpServer and read a result back as the colour of its top-left pixel.
 * Received owns a QObject target and records every image and failure delivered to it. The fixture
 * gives each test its own settings, client, temporary cache directory and server. Members are set
 * up in the order they are declared, so client must follow own, and cover must follow server.
 */
#include "net/HttpClient.h"
#include "net/ImageLoader.h"

#include "support/FakeHttpServer.h"
#include "support/FileSizeLimit.h"
#include "support/OwnSettings.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using net::Error;
using net::ImageLoader;
using testsupport::FakeHttpServer;
using testsupport::FakeResponse;
using testsupport::waitUntil;

namespace {

// A square of one colour, so the colour of any single pixel identifies the picture.
QImage solid(QColor colour, int size = 8)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Encodes the image as PNG into an in-memory buffer, giving the bytes the fake server will send.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

FakeResponse pngResponse(QColor colour, int size = 8)
{
    return FakeResponse::text(png(solid(colour, size)), "image/png");
}

// A null image gives an invalid QColor, which differs from every real colour.
QColor colourOf(const QImage &image)
{
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

// The images and failures one target received.
struct Received {
    // Passed to the loader as the context object, so callbacks stop when the Received is
    // destroyed.
    QObject target;
    QList<QColor> colours;
    std::optional<Error> error;

    // The image callback appends and never replaces, so a test can see both a cached answer and a
    // later refreshed one.
    void load(ImageLoader &loader, const QUrl &url,
              ImageLoader::CachePolicy policy = ImageLoader::CachePolicy::UseCache)
    {
        loader.load(
            url, &target, [this](const QImage &image) { colours.append(colourOf(image)); },
            [this](const Error &e) { error = e; }, policy);
    }
};

class ImageLoaderTest : public ::testing::Test {
protected:
    testsupport::OwnSettings own;
    net::HttpClient client{own.settings};
    QTemporaryDir disk;
    FakeHttpServer server;
    // The usual cover address; each test decides what the server sends for it.
    QUrl cover = server.url("/covers/1.png");
};

} // namespace

TEST_F(ImageLoaderTest, SecondLoadComesFromMemoryAndANewLoaderFindsTheDiskCopy)
{
    server.route("/covers/1.png", pngResponse(Qt::red));
    // The third argument is the memory budget in bytes: 1 << 20 is 1 MiB, far more than an 8-pixel
    // image needs.
    ImageLoader loader(client, disk.path(), 1 << 20);
    Received first;
    first.load(loader, cover);
    // A load that has to use the network never answers during load() itself.
    EXPECT_TRUE(first.colours.isEmpty()) << "a network load never answers during the call";
    ASSERT_TRUE(waitUntil([&] { return !first.colours.isEmpty(); }));
    EXPECT_EQ(first.colours, QList<QColor>{QColor(Qt::red)});
    EXPECT_TRUE(QFileInfo::exists(loader.diskCachePath(cover)));
    // The disk copy lies directly inside the cache directory passed to the loader.
    EXPECT_EQ(QFileInfo(loader.diskCachePath(cover)).absolutePath(), QFileInfo(disk.path()).absoluteFilePath());

    Received fromMemory;
    fromMemory.load(loader, cover);
    // A memory hit answers during load() itself, with no waiting.
    EXPECT_EQ(fromMemory.colours, QList<QColor>{QColor(Qt::red)}) << "a memory hit answers at once";

    // A new loader starts with empty memory but reads the same directory.
    ImageLoader freshStart(client, disk.path(), 1 << 20);
    Received fromDisk;
    fromDisk.load(freshStart, cover);
    ASSERT_TRUE(waitUntil([&] { return !fromDisk.colours.isEmpty(); }));
    EXPECT_EQ(fromDisk.colours, QList<QColor>{QColor(Qt::red)});
    // Three loads across two loaders made a single request, so the disk copy answered the third.
    EXPECT_EQ(server.requestCount("/covers/1.png"), 1);
}

// A disk that fills up under the cache's write leaves no cut copy, which would show as a broken
// picture at every later launch; the picture is fetched again next time and kept whole then.
TEST_F(ImageLoaderTest, ACopyThatCannotBeWrittenWholeIsNotKept)
{
    const QByteArray bytes = png(solid(Qt::green, 64));
    // The PNG must be bigger than the 50-byte limit, or the write would not be cut short.
    ASSERT_GT(bytes.size(), 50);
    server.route("/covers/1.png", FakeResponse::text(bytes, "image/png"));
    {
        // Limits the size of files written while the limit object exists; applied() shows the
        // limit really took effect.
        const testsupport::FileSizeLimit limit(50);
        ASSERT_TRUE(limit.applied());
        ImageLoader loader(client, disk.path(), 1 << 20);
        Received received;
        received.load(loader, cover);
        ASSERT_TRUE(waitUntil([&] { return !received.colours.isEmpty(); }));
        EXPECT_EQ(received.colours, QList<QColor>{QColor(Qt::green)}) << "shown all the same";
    }
    // No file is left behind, counting hidden ones, even though the image was shown.
    EXPECT_TRUE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    ImageLoader freshStart(client, disk.path(), 1 << 20);
    Received again;
    again.load(freshStart, cover);
    ASSERT_TRUE(waitUntil([&] { return !again.colours.isEmpty(); }));
    // With nothing kept on disk, the new loader had to fetch the image again.
    EXPECT_EQ(server.requestCount("/covers/1.png"), 2);
    QFile kept(freshStart.diskCachePath(cover));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // This time the copy on disk is complete, byte for byte.
    EXPECT_EQ(kept.readAll(), bytes);
}

TEST_F(ImageLoaderTest, LoadsOfOneUrlInFlightShareOneRequest)
{
    // 100-byte chunks with 5 ms pauses keep the first request running while the other two loads
    // start.
    FakeResponse slow = pngResponse(Qt::blue, 64);
    slow.chunkSize = 100;
    slow.chunkPauseMs = 5;
    server.route("/covers/1.png", slow);
    ImageLoader loader(client, disk.path(), 1 << 20);
    Received a, b, c;
    a.load(loader, cover);
    b.load(loader, cover);
    c.load(loader, cover);
    ASSERT_TRUE(waitUntil([&] { return !a.colours.isEmpty() && !b.colours.isEmpty() && !c.colours.isEmpty(); }));
    // All three loads share one request.
    EXPECT_EQ(server.requestCount("/covers/1.png"), 1);
    EXPECT_EQ(c.colours, QList<QColor>{QColor(Qt::blue)});
}

TEST_F(ImageLoaderTest, MemoryCacheIsBounded)
{
    // 64 x 64 pixels at 4 bytes each is 16384 bytes, or 16 KiB, once decoded; the 20 KiB budget
    // holds one such image but not two, which need 32 KiB.
    server.route("/covers/big1.png", pngResponse(Qt::red, 64));  // 16 KiB decoded
    server.route("/covers/big2.png", pngResponse(Qt::green, 64));
    ImageLoader loader(client, disk.path(), 20 * 1024);                   // room for one of them
    Received first, second;
    first.load(loader, server.url("/covers/big1.png"));
    ASSERT_TRUE(waitUntil([&] { return !first.colours.isEmpty(); }));
    second.load(loader, server.url("/covers/big2.png"));
    ASSERT_TRUE(waitUntil([&] { return !second.colours.isEmpty(); }));
    // Loading the second image pushed the first out of memory.
    EXPECT_TRUE(loader.cachedImage(server.url("/covers/big1.png")).isNull());
    EXPECT_FALSE(loader.cachedImage(server.url("/covers/big2.png")).isNull());

    Received again;
    again.load(loader, server.url("/covers/big1.png"));
    // Being out of memory, the first image is not answered during load().
    EXPECT_TRUE(again.colours.isEmpty()) << "evicted from memory";
    ASSERT_TRUE(waitUntil([&] { return !again.colours.isEmpty(); }));
    // It came back without a second request, because the disk copy was used.
    EXPECT_EQ(server.requestCount("/covers/big1.png"), 1) << "the disk copy serves it";
}

TEST_F(ImageLoaderTest, FailuresKeepThePlaceholderAndCacheNothing)
{
    server.route("/covers/missing.png", FakeResponse::text("", "text/html", 404));
    server.route("/covers/garbage.png", FakeResponse::text("this is no picture", "image/png"));
    struct Case {
        const char *name;
        QUrl url;
        Error::Kind kind;
    };
    const Case cases[] = {
        {"404", server.url("/covers/missing.png"), Error::Kind::HttpStatus},
        {"not an image", server.url("/covers/garbage.png"), Error::Kind::BadBody},
        {"refused", FakeHttpServer::refusedUrl("/x.png"), Error::Kind::Transport},
        {"file address", QUrl("file:///usr/share/pixmaps/debian-logo.png"), Error::Kind::UnsupportedAddress},
    };
    ImageLoader loader(client, disk.path(), 1 << 20);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QLabel label;
        // Shows the gray placeholder at once and asks for the image.
        loader.setImage(&label, c.url, solid(Qt::gray));
        Received received;
        received.load(loader, c.url);
        ASSERT_TRUE(waitUntil([&] { return received.error.has_value(); }));
        EXPECT_EQ(received.error->kind(), c.kind);
        EXPECT_TRUE(received.colours.isEmpty());
        // The label keeps the placeholder after a failure.
        EXPECT_EQ(colourOf(label.pixmap().toImage()), QColor(Qt::gray));
        EXPECT_FALSE(QFileInfo::exists(loader.diskCachePath(c.url)));
        // A failed load leaves nothing on disk and nothing in memory.
        EXPECT_TRUE(loader.cachedImage(c.url).isNull());
    }
}

TEST_F(ImageLoaderTest, ViewsShowThePlaceholderThenTheImageAndOnlyTheirLatestLoad)
{
    // 10-byte chunks with 20 ms pauses keep the red image arriving long after the green one.
    FakeResponse slow = pngResponse(Qt::red);
    slow.chunkSize = 10;
    slow.chunkPauseMs = 20;
    server.route("/covers/slow.png", slow);
    server.route("/covers/1.png", pngResponse(Qt::green));
    ImageLoader loader(client, disk.path(), 1 << 20);

    QLabel label;
    loader.setImage(&label, server.url("/covers/slow.png"), solid(Qt::gray));
    EXPECT_EQ(colourOf(label.pixmap().toImage()), QColor(Qt::gray));
    // The same label is given another address before the slow one arrives, so only this newer load
    // may set its picture.
    loader.setImage(&label, cover, solid(Qt::gray)); // the row now shows another album
    QPushButton button;
    loader.setButtonImage(&button, cover, solid(Qt::gray));
    EXPECT_EQ(colourOf(button.icon().pixmap(8, 8).toImage()), QColor(Qt::gray));

    // Once the slow image is in the cache, its request has finished, so the checks below see the
    // state after both loads.
    ASSERT_TRUE(waitUntil([&] { return !loader.cachedImage(server.url("/covers/slow.png")).isNull(); }));
    // Green, not red: the late slow image did not replace the label's newer picture.
    EXPECT_EQ(colourOf(label.pixmap().toImage()), QColor(Qt::green));
    EXPECT_EQ(colourOf(button.icon().pixmap(8, 8).toImage()), QColor(Qt::green));
}

TEST_F(ImageLoaderTest, NothingArrivesAfterTheTargetIsGone)
{
    FakeResponse slow = pngResponse(Qt::red);
    slow.chunkSize = 10;
    slow.chunkPauseMs = 10;
    server.route("/covers/1.png", slow);
    ImageLoader loader(client, disk.path(), 1 << 20);
    int calls = 0;
    {
        // The target is destroyed at the end of this block, while the request is still running.
        QObject target;
        loader.load(cover, &target, [&](const QImage &) { ++calls; }, [&](const Error &) { ++calls; });
    }
    // The loader still finishes and caches the image after the target is gone.
    ASSERT_TRUE(waitUntil([&] { return !loader.cachedImage(cover).isNull(); }));
    // Neither callback ran, because the target was destroyed first.
    EXPECT_EQ(calls, 0);
}

TEST_F(ImageLoaderTest, RefreshShowsTheCachedCopyThenAChangedOne)
{
    server.route("/covers/1.png", pngResponse(Qt::red));
    {
        // A separate loader puts the red copy on disk, so the next loader starts with empty
        // memory.
        ImageLoader warmUp(client, disk.path(), 1 << 20);
        Received received;
        received.load(warmUp, cover);
        ASSERT_TRUE(waitUntil([&] { return !received.colours.isEmpty(); }));
    }

    ImageLoader loader(client, disk.path(), 1 << 20);
    Received unchanged;
    // RefreshCached answers from the cached copy and also asks the server again.
    unchanged.load(loader, cover, ImageLoader::CachePolicy::RefreshCached);
    // A count of 2 shows that the refresh request was sent.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/covers/1.png") == 2; }));
    // The server sent the same picture, so no second image is delivered.
    EXPECT_FALSE(waitUntil([&] { return unchanged.colours.size() > 1; }, 300));
    EXPECT_EQ(unchanged.colours, QList<QColor>{QColor(Qt::red)});

    // From now on the server sends blue for the same address.
    server.route("/covers/1.png", pngResponse(Qt::blue));
    Received changed;
    changed.load(loader, cover, ImageLoader::CachePolicy::RefreshCached);
    // The red copy kept in memory by the previous load is delivered during load().
    EXPECT_EQ(changed.colours, QList<QColor>{QColor(Qt::red)}) << "the memory copy at once";
    ASSERT_TRUE(waitUntil([&] { return changed.colours.size() == 2; }));
    EXPECT_EQ(changed.colours.last(), QColor(Qt::blue));
    // The refreshed picture also replaces the copy in memory.
    EXPECT_EQ(colourOf(loader.cachedImage(cover)), QColor(Qt::blue));

    ImageLoader afterwards(client, disk.path(), 1 << 20);
    Received fromDisk;
    fromDisk.load(afterwards, cover);
    ASSERT_TRUE(waitUntil([&] { return !fromDisk.colours.isEmpty(); }));
    // A new loader reads blue from disk, so the refresh rewrote the disk copy as well.
    EXPECT_EQ(fromDisk.colours, QList<QColor>{QColor(Qt::blue)});
}
