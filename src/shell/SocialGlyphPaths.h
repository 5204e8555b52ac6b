#pragma once

#include <QPainterPath>

#include <array>

class QRectF;

// Builds one social-network glyph as a new path. The scale is the frame's height / 512 on both
// axes; the frame's x, y and width play no part: the glyph starts at the origin and is height by
// height. Filled by the non-zero winding rule.
using SocialGlyphPathBuilder = QPainterPath (*)(const QRectF &frame);

// The 21 builders, by glyph index (3 × mark + variant).
const std::array<SocialGlyphPathBuilder, 21> &socialGlyphPathBuilders();

// The path of the glyph at the index; an empty path for an index outside the set.
QPainterPath socialGlyphPath(unsigned index, const QRectF &frame);
