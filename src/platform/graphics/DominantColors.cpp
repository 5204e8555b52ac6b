#include "DominantColors.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

namespace graphics {
namespace {

// A sample of this many pixels a side describes a cover's colours well and costs little.
constexpr int sampleSide = 96;
// Four bits per channel: close shades fall into one bucket.
constexpr int bitsPerChannel = 4;
constexpr int bucketCount = 1 << (3 * bitsPerChannel);
// Colours nearer than this (Euclidean, channels 0..255) to a chosen colour count as the same.
constexpr int minimumDistance = 48;

struct Bucket {
    std::uint32_t count = 0;
    std::array<std::uint64_t, 3> sums{};

    QColor mean() const
    {
        return QColor(static_cast<int>(sums[0] / count), static_cast<int>(sums[1] / count),
                      static_cast<int>(sums[2] / count));
    }
};

int bucketOf(QRgb pixel)
{
    constexpr int shift = 8 - bitsPerChannel;
    return ((qRed(pixel) >> shift) << (2 * bitsPerChannel)) | ((qGreen(pixel) >> shift) << bitsPerChannel)
        | (qBlue(pixel) >> shift);
}

std::vector<Bucket> histogram(const QImage &image)
{
    const QImage sample = image.scaled(std::min(image.width(), sampleSide), std::min(image.height(), sampleSide),
                                       Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    std::vector<Bucket> buckets(bucketCount);
    for (int y = 0; y < sample.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(sample.constScanLine(y));
        for (int x = 0; x < sample.width(); ++x) {
            if (qAlpha(line[x]) < 128)
                continue; // mostly transparent pixels show whatever is behind the image
            Bucket &bucket = buckets[static_cast<std::size_t>(bucketOf(line[x]))];
            ++bucket.count;
            bucket.sums[0] += static_cast<std::uint64_t>(qRed(line[x]));
            bucket.sums[1] += static_cast<std::uint64_t>(qGreen(line[x]));
            bucket.sums[2] += static_cast<std::uint64_t>(qBlue(line[x]));
        }
    }
    return buckets;
}

bool near(const QColor &a, const QColor &b)
{
    const int dr = a.red() - b.red();
    const int dg = a.green() - b.green();
    const int db = a.blue() - b.blue();
    return dr * dr + dg * dg + db * db < minimumDistance * minimumDistance;
}

} // namespace

QList<QColor> DominantColors::fromImage(const QImage &image, int count)
{
    QList<QColor> colors;
    if (count < 1)
        return colors;
    if (!image.isNull()) {
        const std::vector<Bucket> buckets = histogram(image);
        std::vector<int> order(buckets.size());
        std::iota(order.begin(), order.end(), 0);
        // Stable: buckets of equal count keep their index order, so the answer is deterministic.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return buckets[static_cast<std::size_t>(a)].count > buckets[static_cast<std::size_t>(b)].count;
        });
        for (int index : order) {
            const Bucket &bucket = buckets[static_cast<std::size_t>(index)];
            if (bucket.count == 0 || colors.size() == count)
                break;
            const QColor candidate = bucket.mean();
            if (std::none_of(colors.cbegin(), colors.cend(), [&](const QColor &chosen) { return near(chosen, candidate); }))
                colors.append(candidate);
        }
    }
    while (colors.size() < count)
        colors.append(QColor(Qt::white));
    return colors;
}

} // namespace graphics
