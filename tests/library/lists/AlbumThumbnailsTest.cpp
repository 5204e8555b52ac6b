/*
 * Checks that AlbumThumbnails turns cover bytes into a picture that fits a given side, keeps its
 * aspect ratio and is never enlarged, and that bytes which decode to nothing give a null image.
 * Further checks cover albums: a changed cover must be decoded again, and making a picture must
 * let a saved album fall back to a fault.
 */
#include "ListFixture.h"

#include "library/lists/AlbumThumbnails.h"

#include "graphics/ImageData.h"

#include <QColor>
#include <QImage>

namespace {

// Encodes a solid colour picture of the given size as PNG, so each case controls exactly what the
// decoder sees.
QByteArray pngOf(int width, int height, const QColor &color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return graphics::ImageData::png(image);
}

class AlbumThumbnailsTest : public ListFixture {};

TEST_F(AlbumThumbnailsTest, CoversAreScaledToFitTheSideAndNothingDecodableGivesNoPicture)
{
    // The tall case shows the scaling: 60 by 300 fitted to a side of 88 gives 88 / 300 × 60 = 17.6
    // across, which comes out as 17. The 40 by 40 cover already fits, so it stays 40 by 40.
    const struct {
        const char *what;
        QByteArray bytes;
        int side;
        QSize size; // (0, 0): no picture
    } cases[] = {
        {"a wide cover", pngOf(240, 120, Qt::red), 88, {88, 44}},
        {"a tall cover", pngOf(60, 300, Qt::red), 88, {17, 88}},
        {"a small cover", pngOf(40, 40, Qt::red), 88, {40, 40}},
        {"the same cover at another side", pngOf(240, 120, Qt::red), 60, {60, 30}},
        {"no bytes", QByteArray(), 88, {0, 0}},
        {"bytes of no image", QByteArray("not a picture"), 88, {0, 0}},
    };
    AlbumThumbnails thumbnails;
    for (const auto &c : cases) {
        const QImage image = thumbnails.fromBytes(c.bytes, c.side);
        EXPECT_EQ(image.size(), c.size) << c.what;
        EXPECT_EQ(image.isNull(), c.size.isEmpty()) << c.what;
        // A second request with the same bytes and side must give the same size.
        EXPECT_EQ(thumbnails.fromBytes(c.bytes, c.side).size(), c.size) << c.what << ", asked again";
    }
}

TEST_F(AlbumThumbnailsTest, ACoverWhoseBytesChangeIsDecodedAnew)
{
    Album *record = album("Changing", artist("Someone"));
    record->setAlbumArt(pngOf(120, 120, Qt::red));
    save();
    AlbumThumbnails thumbnails;
    EXPECT_EQ(thumbnails.forAlbum(record, 88).pixelColor(40, 40), QColor(Qt::red));

    record->setAlbumArt(pngOf(120, 120, Qt::blue));
    save();
    EXPECT_EQ(thumbnails.forAlbum(record, 88).pixelColor(40, 40), QColor(Qt::blue));
    // A null album gives a null image.
    EXPECT_TRUE(thumbnails.forAlbum(nullptr, 88).isNull());
}

TEST_F(AlbumThumbnailsTest, ASavedAlbumLetsGoOfItsCoverBytesOnceItsPictureIsMade)
{
    Album *record = album("Large Cover", artist("Someone"));
    record->setAlbumArt(pngOf(400, 400, Qt::green));
    save();
    context().refreshObject(record);
    ASSERT_EQ(record->name(), "Large Cover");
    ASSERT_FALSE(record->albumArt().isEmpty());
    ASSERT_FALSE(record->isFault()) << "reading the album loads it";

    AlbumThumbnails thumbnails;
    EXPECT_EQ(thumbnails.forAlbum(record, 88).size(), QSize(88, 88));
    // Once the picture is made, the album is a fault again, so its cover bytes are no longer
    // loaded.
    EXPECT_TRUE(record->isFault());
}

} // namespace
