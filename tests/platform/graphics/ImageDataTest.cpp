/*
 * Checks that ImageData's PNG encoding keeps every pixel at both effort levels, that empty or
 * broken bytes decode to a null image, and that scaledToFit bounds the longer side while keeping
 * the aspect ratio and leaving smaller images untouched.
 */
#include "graphics/ImageData.h"

#include <gtest/gtest.h>

using graphics::ImageData;

TEST(ImageData, pngRoundTripKeepsEveryPixel)
{
    QImage image(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixelColor(x, y, QColor(x * 50, y * 100, 7, 255 - x * 40));
    for (const auto effort : {ImageData::PngEffort::Default, ImageData::PngEffort::Fast}) {
        const QByteArray bytes = ImageData::png(image, effort);
        // The standard eight-byte PNG signature.
        ASSERT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
        EXPECT_EQ(ImageData::decode(bytes).convertToFormat(QImage::Format_ARGB32), image);
    }
}

TEST(ImageData, unreadableBytesGiveNoImage)
{
    EXPECT_TRUE(ImageData::decode({}).isNull());
    EXPECT_TRUE(ImageData::decode("not an image at all").isNull());
    // A valid signature and the start of an IHDR chunk with no body must still give no image.
    EXPECT_TRUE(ImageData::decode(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)).isNull());
    EXPECT_TRUE(ImageData::png(QImage()).isEmpty());
}

TEST(ImageData, scaledToFitKeepsAspectAndLeavesSmallImages)
{
    const QImage wide(800, 400, QImage::Format_RGB32);
    EXPECT_EQ(ImageData::scaledToFit(wide, 200).size(), QSize(200, 100));
    const QImage tall(100, 300, QImage::Format_RGB32);
    // The longer side, 300, is halved to 150, so the width halves from 100 to 50.
    EXPECT_EQ(ImageData::scaledToFit(tall, 150).size(), QSize(50, 150));
    EXPECT_EQ(ImageData::scaledToFit(tall, 300).size(), tall.size());
}
