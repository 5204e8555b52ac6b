/*
 * Checks DominantColors::fromImage: it returns exactly the count asked for, most frequent colour
 * first, padded with white. Close shades merge, transparent pixels do not count, and equal images
 * give equal results. bands builds 50×100 test images from horizontal stripes whose row counts
 * read as percentages.
 */
#include "graphics/DominantColors.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using graphics::DominantColors;

namespace {

// Horizontal bands, each taking the given share of the image's rows out of 100.
QImage bands(const QList<QPair<QColor, int>> &shares, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(50, 100, format);
    // Rows beyond the sum of the shares keep this fill.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    int top = 0;
    // Each band starts where the last ended: {blue,30},{red,60},{green,10} paints rows 0–29 blue,
    // 30–89 red and 90–99 green.
    for (const auto &[color, rows] : shares) {
        painter.fillRect(0, top, 50, rows, color);
        top += rows;
    }
    return image;
}

QList<QColor> whites(int count)
{
    return QList<QColor>(count, QColor(Qt::white));
}

} // namespace

TEST(DominantColors, noImageGivesWhiteOnly)
{
    EXPECT_EQ(DominantColors::fromImage(QImage(), 7), whites(7));
    EXPECT_TRUE(DominantColors::fromImage(QImage(), 0).isEmpty());
}

TEST(DominantColors, mostFrequentFirstThenFilledUpWithWhite)
{
    const QColor red(200, 30, 30), blue(20, 40, 180), green(30, 160, 40);
    const QList<QColor> colors = DominantColors::fromImage(bands({{blue, 30}, {red, 60}, {green, 10}}), 7);
    // Red's 60 rows beat blue's 30 and green's 10; four whites pad the list to seven.
    EXPECT_EQ(colors, (QList<QColor>{red, blue, green} + whites(4)));
}

TEST(DominantColors, closeShadesCountAsOneColour)
{
    const QColor red(200, 30, 30), nearRed(205, 35, 28), black(0, 0, 0);
    const QList<QColor> colors = DominantColors::fromImage(bands({{red, 50}, {nearRed, 40}, {black, 10}}), 3);
    ASSERT_EQ(colors.size(), 3);
    EXPECT_EQ(colors[0], red);
    // nearRed's 40 rows join red's 50, so black comes second and the third is white padding.
    EXPECT_EQ(colors[1], black);
    EXPECT_EQ(colors[2], QColor(Qt::white));
}

TEST(DominantColors, transparentPixelsAreIgnored)
{
    const QColor purple(120, 20, 140);
    const QImage image = bands({{Qt::transparent, 80}, {purple, 20}}, QImage::Format_ARGB32);
    // The 80 transparent rows are skipped, leaving purple alone plus one white.
    EXPECT_EQ(DominantColors::fromImage(image, 2), (QList<QColor>{purple, QColor(Qt::white)}));
}

TEST(DominantColors, sameImageSameColours)
{
    QImage image(300, 200, QImage::Format_RGB32);
    // A fixed seed makes the image the same on every run; copy() then shows that the result
    // depends on the pixels, not on the QImage instance.
    QRandomGenerator random(42);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    const QList<QColor> first = DominantColors::fromImage(image, 7);
    EXPECT_EQ(first.size(), 7);
    EXPECT_EQ(DominantColors::fromImage(image.copy(), 7), first);
}
