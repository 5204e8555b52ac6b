#pragma once

#include "shell/SocialGlyphContour.h"

#include <vector>

// The social-network glyphs as outlines on the 512 grid. Index = 3 × mark + variant; the marks are
// the Facebook f, the Twitter bird, the Google+ g+, the Pinterest p, the Dribbble ball, the Flickr
// dots and a mail envelope; variant 0 is the bare mark, 1 the mark cut out of a rounded square and
// 2 the mark cut out of a circle. All are meant for the non-zero fill rule: a cut-out runs against
// the outline it is cut from.
constexpr int socialGlyphCount = 21;

// The contours of the glyph; none for an index outside the set.
std::vector<SocialGlyphContour> socialGlyphShape(int index);
