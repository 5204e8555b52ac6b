/*
 * Builds a compile-time table with one path builder per glyph index, each scaling that glyph's
 * contours from the 512 grid into a new path by the frame's height; the lookup function checks the
 * index against the table first.
 */
#include "shell/SocialGlyphPaths.h"

#include "shell/SocialGlyphShapes.h"

#include <QRectF>

#include <utility>

namespace {

constexpr double gridSize = 512.0;

template <int Index>
QPainterPath buildSocialGlyph(const QRectF &frame)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // A frame 64 high gives 0.125, so grid point (256, 256) lands at (32, 32).
    const double scale = frame.height() / gridSize;
    for (const SocialGlyphContour &contour : socialGlyphShape(Index))
        contour.appendTo(path, scale);
    return path;
}

template <int... Index>
constexpr std::array<SocialGlyphPathBuilder, sizeof...(Index)> builders(std::integer_sequence<int, Index...>)
{
    return {&buildSocialGlyph<Index>...};
}

} // namespace

const std::array<SocialGlyphPathBuilder, 21> &socialGlyphPathBuilders()
{
    // The table only converts to the declared 21-entry array when socialGlyphCount is 21.
    static constexpr auto table = builders(std::make_integer_sequence<int, socialGlyphCount>());
    return table;
}

QPainterPath socialGlyphPath(unsigned index, const QRectF &frame)
{
    const auto &table = socialGlyphPathBuilders();
    if (index >= table.size())
        return {};
    return table[index](frame);
}
