#include "StackBlur.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace graphics {
namespace {

using Channels = std::array<std::uint32_t, 4>;

Channels channelsOf(QRgb pixel)
{
    return {static_cast<std::uint32_t>(qRed(pixel)), static_cast<std::uint32_t>(qGreen(pixel)),
            static_cast<std::uint32_t>(qBlue(pixel)), static_cast<std::uint32_t>(qAlpha(pixel))};
}

void add(Channels &sum, const Channels &value, std::uint32_t weight = 1)
{
    for (std::size_t c = 0; c < 4; ++c)
        sum[c] += value[c] * weight;
}

void subtract(Channels &sum, const Channels &value)
{
    for (std::size_t c = 0; c < 4; ++c)
        sum[c] -= value[c];
}

// Blurs one line of `length` pixels spaced `step` pixels apart, in place. The stack holds the
// 2r+1 pixels under the kernel; the weights rise 1..r+1 towards the centre and fall again, so
// their sum is (r+1)^2. The sums of the incoming and outgoing halves let every step update the
// weighted sum with a constant number of additions.
void blurLine(QRgb *line, int length, std::ptrdiff_t step, int radius, std::vector<Channels> &stack)
{
    const int last = length - 1;
    const int stackSize = 2 * radius + 1;
    const std::uint32_t divisor = static_cast<std::uint32_t>((radius + 1) * (radius + 1));
    auto pixelAt = [&](int index) { return channelsOf(line[std::clamp(index, 0, last) * step]); };

    Channels sum{}, sumIn{}, sumOut{};
    for (int i = -radius; i <= radius; ++i) {
        const Channels pixel = pixelAt(i);
        stack[static_cast<std::size_t>(i + radius)] = pixel;
        add(sum, pixel, static_cast<std::uint32_t>(radius + 1 - std::abs(i)));
        add(i > 0 ? sumIn : sumOut, pixel);
    }

    int stackPointer = radius;
    for (int x = 0; x < length; ++x) {
        line[x * step] = qRgba(static_cast<int>(sum[0] / divisor), static_cast<int>(sum[1] / divisor),
                               static_cast<int>(sum[2] / divisor), static_cast<int>(sum[3] / divisor));
        subtract(sum, sumOut);

        Channels &oldest = stack[static_cast<std::size_t>((stackPointer + radius + 1) % stackSize)];
        subtract(sumOut, oldest);
        oldest = pixelAt(x + radius + 1);
        add(sumIn, oldest);
        add(sum, sumIn);

        stackPointer = (stackPointer + 1) % stackSize;
        const Channels &centre = stack[static_cast<std::size_t>(stackPointer)];
        add(sumOut, centre);
        subtract(sumIn, centre);
    }
}

} // namespace

QImage stackBlur(const QImage &image, int radius)
{
    if (image.isNull() || radius < 1)
        return image;

    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = result.width();
    const int height = result.height();
    const std::ptrdiff_t pixelsPerLine = result.bytesPerLine() / static_cast<int>(sizeof(QRgb));
    std::vector<Channels> stack(static_cast<std::size_t>(2 * radius + 1));

    auto *pixels = reinterpret_cast<QRgb *>(result.bits());
    for (int y = 0; y < height; ++y)
        blurLine(pixels + y * pixelsPerLine, width, 1, radius, stack);
    for (int x = 0; x < width; ++x)
        blurLine(pixels + x, height, pixelsPerLine, radius, stack);

    if (!image.hasAlphaChannel())
        result.convertTo(QImage::Format_RGB32);
    return result;
}

} // namespace graphics
