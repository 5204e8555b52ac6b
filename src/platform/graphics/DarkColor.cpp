/*
 * Compares colours by luminance. isDarkColor weighs the raw channels, while contrastRatio first
 * linearises the sRGB channels, and readableTextColor chooses on that ratio.
 */
#include "DarkColor.h"

#include <cmath>

namespace graphics {

namespace {

constexpr double minimumTextContrast = 3.0;

double linear(double channel)
{
    // The sRGB transfer curve: 0.5 gives ((0.555)/1.055)^2.4, about 0.214.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

bool isDarkColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * rgb.redF() + 0.7152 * rgb.greenF() + 0.0722 * rgb.blueF() < 0.5;
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double first = relativeLuminance(a) + 0.05;
    const double second = relativeLuminance(b) + 0.05;
    return first > second ? first / second : second / first;
}

QColor readableTextColor(const QColor &wanted, const QColor &background)
{
    // An invalid wanted colour always falls through to white or black.
    if (wanted.isValid() && contrastRatio(wanted, background) >= minimumTextContrast)
        return wanted;
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    // On a tie, white wins.
    return contrastRatio(white, background) >= contrastRatio(black, background) ? white : black;
}

} // namespace graphics
