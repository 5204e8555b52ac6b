#pragma once

#include <QColor>

namespace graphics {

// A colour is dark when its luminance (0.2126 R + 0.7152 G + 0.0722 B, channels from 0 to 1) is
// below one half; screens put white text on dark colours and black text on the others.
bool isDarkColor(const QColor &color);

// How far apart two colours read, from 1 (the same) to 21 (black on white): the ratio of their
// relative luminances (sRGB channels linearised), each plus 0.05. Alpha does not count.
double contrastRatio(const QColor &a, const QColor &b);

// The colour text asked for when it reads on the background (a contrast of 3 or more, enough for
// bar titles and other large text), else whichever of white and black reads better on it: a
// title set for a light bar stays legible when a skin darkens the bar.
QColor readableTextColor(const QColor &wanted, const QColor &background);

} // namespace graphics
