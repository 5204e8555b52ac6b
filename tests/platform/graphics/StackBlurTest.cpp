/*
 * Checks graphics::stackBlur against a slow direct convolution on seeded random images of several
 * shapes and radii, compared pixel for pixel in premultiplied ARGB. It also checks uniform images,
 * opacity, transparent fringes and trivial inputs. referenceBlur blurs each channel on its own,
 * first along rows and then along columns, with convolveLine. noise makes valid premultiplied
 * images from a seed, so each case repeats exactly.
 */
#include "graphics/StackBlur.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using graphics::stackBlur;

namespace {

// The stack blur is a separable convolution with the triangle kernel 1..r+1..1, edges clamped,
// each pass truncating to whole channel values. This direct form is slow and plain on purpose.
std::vector<int> convolveLine(const std::vector<int> &line, int radius)
{
    const int length = static_cast<int>(line.size());
    // The weights 1..r+1..1 add up to (r+1)²; for r=2, 1+2+3+2+1 is 9.
    const int divisor = (radius + 1) * (radius + 1);
    std::vector<int> out(line.size());
    for (int x = 0; x < length; ++x) {
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (radius + 1 - std::abs(i)) * line[static_cast<std::size_t>(std::clamp(x + i, 0, length - 1))];
        // Integer division truncates after each pass; a uniform line stays uniform because its sum
        // is exactly v·(r+1)².
        out[static_cast<std::size_t>(x)] = sum / divisor;
    }
    return out;
}

QImage referenceBlur(const QImage &source, int radius)
{
    // Working in premultiplied values weights each colour by its alpha, which is what the fringe
    // test relies on.
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    for (int channel = 0; channel < 4; ++channel) {
        // Channel index 0 to 3 picks red, green, blue or alpha.
        auto get = [&](int x, int y) {
            const QRgb p = image.pixel(x, y);
            const int values[] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
            return values[channel];
        };
        std::vector<std::vector<int>> grid(static_cast<std::size_t>(h), std::vector<int>(static_cast<std::size_t>(w)));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                grid[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = get(x, y);
        // Rows go first, and the column pass works on the truncated row results, so stackBlur must
        // truncate in the same order.
        for (auto &row : grid)
            row = convolveLine(row, radius);
        for (int x = 0; x < w; ++x) {
            std::vector<int> column(static_cast<std::size_t>(h));
            for (int y = 0; y < h; ++y)
                column[static_cast<std::size_t>(y)] = grid[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            column = convolveLine(column, radius);
            for (int y = 0; y < h; ++y)
                grid[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = column[static_cast<std::size_t>(y)];
        }
        for (int y = 0; y < h; ++y) {
            // The image is ARGB32 premultiplied, so each scan line is an array of QRgb; only the
            // current channel is replaced and the others are kept for later passes.
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const int v = grid[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                const QRgb p = line[x];
                line[x] = qRgba(channel == 0 ? v : qRed(p), channel == 1 ? v : qGreen(p), channel == 2 ? v : qBlue(p),
                                channel == 3 ? v : qAlpha(p));
            }
        }
    }
    return image;
}

QImage noise(int width, int height, bool withAlpha, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int alpha = withAlpha ? random.bounded(256) : 255;
            // Each colour value is drawn from 0 to alpha, as a valid premultiplied pixel needs;
            // opaque images use alpha 255.
            image.setPixel(x, y, qRgba(random.bounded(alpha + 1), random.bounded(alpha + 1), random.bounded(alpha + 1), alpha));
        }
    return image;
}

QImage asPremultiplied(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

struct BlurCase {
    int width;
    int height;
    int radius;
    bool withAlpha;
};

class StackBlurMatchesConvolution : public ::testing::TestWithParam<BlurCase> {};

} // namespace

TEST_P(StackBlurMatchesConvolution, pixelForPixel)
{
    const BlurCase c = GetParam();
    // The seed differs between cases, e.g. 17×11 at radius 1 gives 17·31+1 = 528.
    const QImage source = noise(c.width, c.height, c.withAlpha, static_cast<quint32>(c.width * 31 + c.radius));
    // stackBlur's output is converted so both sides are compared in the same format.
    EXPECT_EQ(asPremultiplied(stackBlur(source, c.radius)), referenceBlur(source, c.radius));
}

INSTANTIATE_TEST_SUITE_P(Shapes, StackBlurMatchesConvolution,
                         ::testing::Values(BlurCase{17, 11, 1, false}, BlurCase{23, 19, 4, false},
                                           BlurCase{40, 30, 12, true},
                                           // a radius wider than the image leans on the clamped edges
                                           BlurCase{9, 7, 30, false}, BlurCase{1, 25, 3, true},
                                           BlurCase{25, 1, 3, false}),
                         [](const ::testing::TestParamInfo<BlurCase> &param) {
                             const BlurCase &c = param.param;
                             return std::to_string(c.width) + "x" + std::to_string(c.height) + "_radius"
                                 + std::to_string(c.radius) + (c.withAlpha ? "_alpha" : "_opaque");
                         });

TEST(StackBlur, keepsAUniformImageAndItsSize)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(12, 200, 90));
    // The radius is wider than the image, yet every weighted average of one colour is that colour.
    const QImage blurred = stackBlur(image, 120);
    ASSERT_EQ(blurred.size(), image.size());
    for (const QPoint p : {QPoint(0, 0), QPoint(63, 47), QPoint(30, 20)})
        EXPECT_EQ(blurred.pixelColor(p), QColor(12, 200, 90));
}

TEST(StackBlur, opaqueStaysOpaqueAndTransparentEdgesDoNotDarken)
{
    QImage opaque(8, 8, QImage::Format_RGB888);
    opaque.fill(Qt::blue);
    // RGB888 has no alpha, and the blur must not add one.
    EXPECT_FALSE(stackBlur(opaque, 3).hasAlphaChannel());

    QImage sticker(20, 20, QImage::Format_ARGB32);
    sticker.fill(Qt::transparent);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            sticker.setPixelColor(x, y, Qt::red);
    const QImage blurred = stackBlur(sticker, 4).convertToFormat(QImage::Format_ARGB32);
    // Column 3 is two pixels left of the red square, which starts at x=5, so within radius 4 it is
    // partly covered.
    const QColor fringe = blurred.pixelColor(3, 10);
    EXPECT_GT(fringe.alpha(), 0);
    EXPECT_LT(fringe.alpha(), 255);
    // Transparent neighbours add zero to both red and alpha in premultiplied form, so
    // un-premultiplying brings red back near 255.
    EXPECT_GE(fringe.red(), 250) << "a premultiplied blur keeps the fringe red, not dark";
    EXPECT_EQ(fringe.green(), 0);
}

TEST(StackBlur, nullImageAndRadiusBelowOneGiveTheImageBack)
{
    EXPECT_TRUE(stackBlur(QImage(), 5).isNull());
    const QImage source = noise(6, 6, false, 7);
    // A radius of zero or below gives back an equal image.
    EXPECT_EQ(stackBlur(source, 0), source);
    EXPECT_EQ(stackBlur(source, -3), source);
}
