#pragma once

#include <QImage>

class QColor;

// Draws a social-network glyph embossed: filled in the colour over a faint white drop shadow, with
// a black inner shadow along its edge and a black outline. The image is s by s pixels at scale 1,
// where s is the size in points, doubled when the main screen's scale is exactly 2; a button
// stretches it to its own size. Style 0 lights the glyph from above (shadows displaced downwards),
// style 1 from below, style 2 draws no displacement and a one-unit outline; any other style draws
// no displacement and a hairline. An index outside the glyph set gives a transparent image.
QImage renderSocialGlyph(unsigned index, double size, const QColor &fill, int style);

// The same for a screen of the given scale.
QImage renderSocialGlyphForScale(unsigned index, double size, const QColor &fill, int style, double screenScale);
