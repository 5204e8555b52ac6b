#include "shell/SocialGlyphPaths.h"
#include "shell/SocialGlyphRenderer.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The glyph's geometry in the image's pixels, as the renderer lays it out.
QPainterPath glyphInPixels(unsigned index, int pixels)
{
    return socialGlyphPath(index, QRectF(1, 1, pixels - 1, pixels - 1));
}

// How dark a pixel looks over a white page, 0 (white) to 1 (black).
double ink(const QImage &image, int x, int y)
{
    const QColor color = image.pixelColor(x, y);
    const double overWhite = color.alphaF() * color.valueF() + (1.0 - color.alphaF());
    return 1.0 - overWhite;
}

TEST(SocialGlyphRenderer, IsSizePixelsSquareDoubledOnlyOnAScaleTwoScreen)
{
    struct Case {
        double size;
        double screenScale;
        int pixels;
    };
    const std::vector<Case> cases{{50, 1.0, 50}, {50, 2.0, 100}, {50, 1.5, 50}, {50, 3.0, 50}, {24.5, 2.0, 49}};
    for (const Case &c : cases) {
        const QImage image = renderSocialGlyphForScale(2, c.size, Qt::darkGray, 0, c.screenScale);
        EXPECT_EQ(image.size(), QSize(c.pixels, c.pixels)) << c.size << " points at scale " << c.screenScale;
        EXPECT_EQ(image.devicePixelRatio(), 1.0);
    }
}

TEST(SocialGlyphRenderer, FollowsTheMainScreenScale)
{
    // The test programs run at the screen's own scale, 1 unless QT_SCALE_FACTOR says otherwise.
    const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
    EXPECT_EQ(renderSocialGlyph(5, 40, Qt::darkGray, 0).width(), scale == 2.0 ? 80 : 40);
}

TEST(SocialGlyphRenderer, FillsTheGlyphAndLeavesACutOutTransparent)
{
    const QColor fill(200, 30, 60);
    const QImage image = renderSocialGlyphForScale(16, 100, fill, 0, 1.0);
    // Glyph 16: two dots cut out of the rounded square; the left dot's centre is at grid (152, 256).
    const double scale = 99.0 / 512.0;
    const QPoint dotCentre(static_cast<int>(1 + 152 * scale), static_cast<int>(1 + 256 * scale));
    EXPECT_EQ(image.pixelColor(dotCentre).alpha(), 0);
    const QPoint square(static_cast<int>(1 + 256 * scale), static_cast<int>(1 + 60 * scale));
    EXPECT_EQ(image.pixelColor(square), fill);
    // Outside the rounded corner nothing is drawn.
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
}

TEST(SocialGlyphRenderer, AnIndexOutsideTheSetGivesATransparentImage)
{
    const QImage image = renderSocialGlyphForScale(21, 30, Qt::red, 0, 1.0);
    ASSERT_EQ(image.size(), QSize(30, 30));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y).alpha(), 0) << x << "," << y;
}

// Down a column through the middle of the bare left dot (glyph 15, grid x 112, y 148 to 364).
struct Column {
    int x;
    int topRow;    // the first row the dot covers fully
    int bottomRow; // the last row the dot covers fully
};

Column dotColumn(int pixels)
{
    const QRectF dot = glyphInPixels(15, pixels).boundingRect();
    return {static_cast<int>(1 + 112 * (pixels - 1) / 512.0), static_cast<int>(std::ceil(dot.top())),
            static_cast<int>(std::floor(dot.bottom())) - 1};
}

// Style 0 lights the glyph from above: the white drop shadow shows below it and the black inner
// shadow darkens its upper inside edge; style 1 turns both round; styles 2 and 3 displace nothing.
TEST(SocialGlyphRenderer, ShadowsFollowTheStyle)
{
    struct Case {
        int style;
        bool highlightBelow, highlightAbove, darkInsideTop, darkInsideBottom;
    };
    const std::vector<Case> cases{
        {0, true, false, true, false},
        {1, false, true, false, true},
        {2, false, false, false, false},
        {7, false, false, false, false},
    };
    const int pixels = 200;
    const Column column = dotColumn(pixels);
    for (const Case &c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        const QImage image = renderSocialGlyphForScale(15, pixels, Qt::white, c.style, 1.0);
        const auto isHighlight = [&](int y) {
            const QColor color = image.pixelColor(column.x, y);
            return color.alpha() > 64 && color.value() > 200;
        };
        EXPECT_EQ(isHighlight(column.bottomRow + 2), c.highlightBelow);
        EXPECT_EQ(isHighlight(column.topRow - 2), c.highlightAbove);
        EXPECT_EQ(ink(image, column.x, column.topRow) > 0.25, c.darkInsideTop);
        EXPECT_EQ(ink(image, column.x, column.bottomRow) > 0.25, c.darkInsideBottom);
        // Well inside, the fill shows as it is.
        EXPECT_EQ(image.pixelColor(column.x, (column.topRow + column.bottomRow) / 2), QColor(Qt::white));
    }
}

// The outline is a one-pixel line whatever the size: the ink across the left edge of a white dot
// stays about one pixel's worth (a little more in style 0, whose inner shadow leans in by 0.2).
TEST(SocialGlyphRenderer, TheOutlineIsOnePixelWideAtAnySize)
{
    for (const int style : {0, 2}) {
        for (const int pixels : {60, 200, 600}) {
            SCOPED_TRACE("style " + std::to_string(style) + " at " + std::to_string(pixels) + " pixels");
            const QImage image = renderSocialGlyphForScale(15, pixels, Qt::white, style, 1.0);
            const int row = static_cast<int>(1 + 256 * (pixels - 1) / 512.0);
            const int edge = 1; // the dot's left edge, grid x 0
            double total = 0.0;
            for (int x = std::max(0, edge - 3); x <= edge + 4; ++x)
                total += ink(image, x, row);
            EXPECT_GT(total, 0.6);
            EXPECT_LT(total, 1.6);
        }
    }
}

} // namespace
