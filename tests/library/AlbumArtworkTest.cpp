/*
 * Tests AlbumArtwork::fromCover and the single-part functions. The returned Set holds the stored
 * cover bytes, a KeyedArchive of seven colours and the bytes of a blurred image. Covers that are
 * absent or empty give the shipped placeholder. Unreadable covers are kept as stored, with white
 * colours and no blur. Readable pictures give colours taken from the image and a blurred copy.
 * Test pictures are drawn with QPainter and encoded as PNG through Mp3Fixture::coverBytes.
 */
#include "library/AlbumArtwork.h"

#include "TestFiles.h"
#include "foundation/KeyedArchive.h"
#include "graphics/ImageData.h"

#include <QPainter>

using testsupport::Mp3Fixture;
using testsupport::Mp3Spec;

namespace {

QByteArray shippedPlaceholder()
{
    // The path leads from the test data folder to the application's resources; cleanPath folds
    // away the ".." parts before reading.
    return testfiles::readBytes(QDir::cleanPath(QStringLiteral(MELODRIFT_TEST_DATA "/../../resources/app/images/UnknownAlbum.png")));
}

QList<QColor> whites()
{
    // The fallback palette: seven entries, all white.
    return QList<QColor>(7, QColor(Qt::white));
}

QByteArray pngOf(const QImage &image)
{
    return Mp3Fixture::coverBytes(Mp3Spec{.coverImage = image, .coverFormat = "PNG"});
}

} // namespace

TEST(AlbumArtwork, withoutACoverThePlaceholderIsTheShippedFileByteForByte)
{
    const QByteArray shipped = shippedPlaceholder();
    ASSERT_FALSE(shipped.isEmpty());
    EXPECT_EQ(AlbumArtwork::placeholderCover(), shipped);
    // A missing cover and empty bytes both count as no cover.
    for (const std::optional<QByteArray> &none : {std::optional<QByteArray>(), std::optional<QByteArray>(QByteArray())}) {
        const AlbumArtwork::Set set = AlbumArtwork::fromCover(none);
        EXPECT_EQ(set.albumArt, shipped);
        EXPECT_EQ(foundation::KeyedArchive::unarchiveColors(set.colors), whites());
        EXPECT_TRUE(set.blurriedImage.isEmpty());
    }
}

TEST(AlbumArtwork, unreadableCoverIsKeptAsStoredWithWhiteColoursAndNoBlur)
{
    // Bytes that do not decode as an image; the length is given so that the whole literal is kept.
    const QByteArray junk("\xFF\xD8\xFF this is no JPEG", 20);
    const AlbumArtwork::Set set = AlbumArtwork::fromCover(junk);
    EXPECT_EQ(set.albumArt, junk);
    EXPECT_EQ(foundation::KeyedArchive::unarchiveColors(set.colors), whites());
    EXPECT_TRUE(set.blurriedImage.isEmpty());
}

TEST(AlbumArtwork, coverBytesAreKeptAndColoursComeFromThePicture)
{
    QImage picture(400, 400, QImage::Format_RGB32);
    picture.fill(QColor(20, 40, 160));
    QPainter(&picture).fillRect(0, 0, 400, 100, QColor(230, 200, 30));
    const QByteArray cover = pngOf(picture);

    const AlbumArtwork::Set set = AlbumArtwork::fromCover(cover);
    EXPECT_EQ(set.albumArt, cover);
    const QList<QColor> colors = foundation::KeyedArchive::unarchiveColors(set.colors);
    ASSERT_EQ(colors.size(), 7);
    // The blue fills 400×300 pixels against the yellow's 400×100, so blue comes first. With only
    // two colours in the picture, the remaining five slots stay white.
    EXPECT_EQ(colors[0], QColor(20, 40, 160));
    EXPECT_EQ(colors[1], QColor(230, 200, 30));
    EXPECT_EQ(colors.mid(2), whites().mid(2));
    // Each single-part function gives the same bytes as the matching field of the Set.
    EXPECT_EQ(AlbumArtwork::albumArt(cover), set.albumArt);
    EXPECT_EQ(AlbumArtwork::colors(cover), set.colors);
    EXPECT_EQ(AlbumArtwork::blurriedImage(cover), set.blurriedImage);
}

TEST(AlbumArtwork, blurredCoverIsAWideSmoothBlendOfThePicture)
{
    // Left half black, right half white: a blur of radius 120 turns the edge into a long ramp.
    QImage picture(600, 600, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter(&picture).fillRect(300, 0, 300, 600, Qt::white);
    const QImage blurred = graphics::ImageData::decode(AlbumArtwork::blurriedImage(pngOf(picture)));
    ASSERT_FALSE(blurred.isNull());
    EXPECT_FALSE(blurred.hasAlphaChannel());
    // With a 600×600 cover this reduces to width equal to height.
    EXPECT_EQ(blurred.width() * 600, blurred.height() * 600) << "keeps the cover's shape";

    // Sample the ramp across the middle row at the cover's own scale.
    const double scale = blurred.width() / 600.0;
    auto grey = [&](int coverX) { return qGray(blurred.pixel(std::min(blurred.width() - 1, int(coverX * scale)), blurred.height() / 2)); };
    EXPECT_LT(grey(40), 8) << "far from the edge the picture stays black";
    EXPECT_GT(grey(560), 247);
    // The edge at x 300 sits halfway between black and white, so it reads about 128, give or take
    // 20.
    EXPECT_NEAR(grey(300), 128, 20) << "the edge is the midpoint";
    EXPECT_GT(grey(250), 25) << "a radius of 120 reaches 50 pixels away";
    EXPECT_LT(grey(350), 230);
    int previous = -1;
    // Reads every tenth column: grey must never fall from one sample to the next.
    for (int x = 0; x < 600; x += 10) {
        EXPECT_GE(grey(x), previous) << "the ramp rises without steps back at " << x;
        previous = grey(x);
    }
}
