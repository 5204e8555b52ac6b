#include "shell/SocialGlyphPaths.h"

#include <QLineF>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double grid = 512.0;

struct Counts {
    int contours = 0;
    int lines = 0;
    int cubics = 0;
};

// A contour starts with a move; a cubic is a curve element followed by its two data elements.
Counts countElements(const QPainterPath &path)
{
    Counts counts;
    for (int i = 0; i < path.elementCount(); ++i) {
        switch (path.elementAt(i).type) {
        case QPainterPath::MoveToElement:
            ++counts.contours;
            break;
        case QPainterPath::LineToElement:
            ++counts.lines;
            break;
        case QPainterPath::CurveToElement:
            EXPECT_LT(i + 2, path.elementCount());
            EXPECT_EQ(path.elementAt(i + 1).type, QPainterPath::CurveToDataElement);
            EXPECT_EQ(path.elementAt(i + 2).type, QPainterPath::CurveToDataElement);
            ++counts.cubics;
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            ADD_FAILURE() << "curve data without a curve at element " << i;
            break;
        }
    }
    return counts;
}

QPainterPath gridPath(unsigned index)
{
    return socialGlyphPath(index, QRectF(0, 0, grid, grid));
}

// The sense of each contour, '+' for the sense of the first and '-' for the other, taken from the
// signed area of the flattened contour.
std::string windingPattern(const QPainterPath &path)
{
    std::string pattern;
    double firstSign = 0.0;
    for (const QPolygonF &polygon : path.toSubpathPolygons()) {
        double area = 0.0;
        for (int i = 0; i < polygon.size(); ++i) {
            const QPointF a = polygon[i];
            const QPointF b = polygon[(i + 1) % polygon.size()];
            area += a.x() * b.y() - b.x() * a.y();
        }
        if (firstSign == 0.0)
            firstSign = area;
        pattern += (area > 0.0) == (firstSign > 0.0) ? '+' : '-';
    }
    return pattern;
}

struct GlyphRow {
    unsigned index;
    Counts counts;
    // '+' runs like the first contour, '-' against it: a frame and its cut-out marks differ.
    const char *winding;
};

// index, contours, straight segments, cubic curves, senses of the contours.
const std::vector<GlyphRow> glyphTable{
    {0, {1, 14, 2}, "+"},
    {1, {2, 18, 6}, "+-"},
    {2, {1, 13, 6}, "+"},
    {3, {1, 0, 21}, "+"},
    {4, {2, 4, 25}, "+-"},
    {5, {2, 0, 25}, "+-"},
    {6, {4, 14, 25}, "+--+"},    // g outline, its two counters, the plus
    {7, {6, 20, 31}, "+--++-"},  // frame, the g's two storeys, their counters, the plus
    {8, {5, 15, 37}, "+-++-"},   // frame, g outline, counters, plus
    {9, {1, 0, 12}, "+"},
    {10, {2, 4, 16}, "+-"},
    {11, {2, 0, 16}, "+-"},
    {12, {7, 0, 27}, "+------"}, // the ball and its six pieces cut out
    {13, {8, 4, 31}, "+-++++++"}, // frame, the ball cut out, the pieces filled again
    {14, {8, 0, 31}, "+-++++++"},
    {15, {2, 4, 8}, "++"},
    {16, {3, 4, 12}, "+--"},
    {17, {3, 0, 12}, "+--"},
    {18, {4, 21, 4}, "++++"},
    {19, {5, 18, 12}, "+----"},
    {20, {5, 14, 12}, "+----"},
};

void PrintTo(const GlyphRow &row, std::ostream *out)
{
    *out << "glyph " << row.index;
}

class SocialGlyphPathTable : public ::testing::TestWithParam<GlyphRow> {};

TEST_P(SocialGlyphPathTable, HasTheContoursLinesAndCubicsOfItsGlyph)
{
    const GlyphRow row = GetParam();
    const Counts counts = countElements(gridPath(row.index));
    EXPECT_EQ(counts.contours, row.counts.contours);
    EXPECT_EQ(counts.lines, row.counts.lines);
    EXPECT_EQ(counts.cubics, row.counts.cubics);
}

TEST_P(SocialGlyphPathTable, FillsByTheNonZeroRuleWithCutOutsWoundAgainstTheirOutline)
{
    const GlyphRow row = GetParam();
    const QPainterPath path = gridPath(row.index);
    EXPECT_EQ(path.fillRule(), Qt::WindingFill);
    EXPECT_EQ(windingPattern(path), row.winding);
}

TEST_P(SocialGlyphPathTable, EveryContourEndsOnItsStartSoClosingAddsNoSegment)
{
    const QPainterPath path = gridPath(GetParam().index);
    int contourStart = -1;
    for (int i = 0; i <= path.elementCount(); ++i) {
        if (i == path.elementCount() || path.elementAt(i).isMoveTo()) {
            if (contourStart >= 0) {
                const QPointF first = path.elementAt(contourStart);
                const QPointF last = path.elementAt(i - 1);
                EXPECT_EQ(first, last) << "contour starting at element " << contourStart;
            }
            contourStart = i;
        }
    }
}

TEST_P(SocialGlyphPathTable, StaysInsideTheGridAndIsScaledByTheHeightAlone)
{
    const unsigned index = GetParam().index;
    const QPainterPath full = gridPath(index);
    const QRectF bounds = full.boundingRect();
    EXPECT_GE(bounds.left(), -1e-9);
    EXPECT_GE(bounds.top(), -1e-9);
    EXPECT_LE(bounds.right(), grid + 1e-9);
    EXPECT_LE(bounds.bottom(), grid + 1e-9);

    // x, y and width of the frame play no part: every point is (h/512 × grid x, h/512 × grid y).
    const QPainterPath small = socialGlyphPath(index, QRectF(40, -17, 3, 128));
    ASSERT_EQ(small.elementCount(), full.elementCount());
    for (int i = 0; i < full.elementCount(); ++i) {
        EXPECT_NEAR(small.elementAt(i).x, full.elementAt(i).x / 4.0, 1e-9);
        EXPECT_NEAR(small.elementAt(i).y, full.elementAt(i).y / 4.0, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(AllGlyphs, SocialGlyphPathTable, ::testing::ValuesIn(glyphTable),
                         [](const ::testing::TestParamInfo<GlyphRow> &row) {
                             return "Glyph" + std::to_string(row.param.index);
                         });

TEST(SocialGlyphPaths, TheBuilderTableHoldsOneBuilderPerGlyph)
{
    const auto &builders = socialGlyphPathBuilders();
    ASSERT_EQ(builders.size(), 21u);
    for (unsigned i = 0; i < builders.size(); ++i) {
        const QPainterPath viaTable = builders[i](QRectF(0, 0, 64, 64));
        EXPECT_EQ(viaTable, socialGlyphPath(i, QRectF(0, 0, 64, 64))) << "glyph " << i;
    }
    EXPECT_TRUE(socialGlyphPath(21, QRectF(0, 0, 64, 64)).isEmpty());
    EXPECT_TRUE(socialGlyphPath(1000, QRectF(0, 0, 64, 64)).isEmpty());
}

// The bare marks' extents on the grid.
TEST(SocialGlyphPaths, BareMarksSpanTheirStatedExtents)
{
    struct Extent {
        unsigned index;
        double left, right, top, bottom; // NaN: not fixed
    };
    const double free = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Extent> extents{
        {0, 128, 367, 0, 512},  // the f
        {3, free, free, 48, 464}, // the bird
        {6, free, free, 32, 465}, // the g+
        {9, 56, 444, 12, 512},  // the p
        {12, 0, 512, 0, 512},   // the ball
        {15, 0, 512, free, free}, // the dots
        {18, free, free, 64, 448}, // the envelope
    };
    for (const Extent &extent : extents) {
        SCOPED_TRACE("glyph " + std::to_string(extent.index));
        const QRectF bounds = gridPath(extent.index).boundingRect();
        const auto expectEdge = [](double actual, double expected) {
            if (!std::isnan(expected)) {
                EXPECT_NEAR(actual, expected, 0.5);
            }
        };
        expectEdge(bounds.left(), extent.left);
        expectEdge(bounds.right(), extent.right);
        expectEdge(bounds.top(), extent.top);
        expectEdge(bounds.bottom(), extent.bottom);
    }
}

TEST(SocialGlyphPaths, TheCircleFramesStartAtTheTopWithQuarterArcsRunningLeft)
{
    const double handle = 141.38;
    for (unsigned index : {5u, 8u, 11u, 14u, 17u, 20u}) {
        SCOPED_TRACE("glyph " + std::to_string(index));
        const QPainterPath path = gridPath(index);
        ASSERT_GE(path.elementCount(), 13);
        EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(256, 0));
        const std::vector<QPointF> ends{{0, 256}, {256, 512}, {512, 256}, {256, 0}};
        QPointF previous(256, 0);
        for (int arc = 0; arc < 4; ++arc) {
            const int at = 1 + arc * 3;
            ASSERT_EQ(path.elementAt(at).type, QPainterPath::CurveToElement);
            const QPointF control1 = path.elementAt(at);
            const QPointF control2 = path.elementAt(at + 1);
            const QPointF end = path.elementAt(at + 2);
            EXPECT_NEAR(end.x(), ends[arc].x(), 1e-9);
            EXPECT_NEAR(end.y(), ends[arc].y(), 1e-9);
            EXPECT_NEAR(QLineF(previous, control1).length(), handle, 0.01);
            EXPECT_NEAR(QLineF(end, control2).length(), handle, 0.01);
            previous = end;
        }
    }
}

// The f of glyph 2 is a notch in the disc whose stem leaves through the lower edge.
TEST(SocialGlyphPaths, TheCircledFIsOneOutlineLeavingThroughTheLowerEdge)
{
    const QPainterPath path = gridPath(2);
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(256, 0));
    ASSERT_EQ(path.elementAt(1).type, QPainterPath::CurveToElement);
    EXPECT_LT(path.elementAt(3).x, 256.0) << "runs first to the left";

    // Across the bottom of the circle: disc, stem (open), disc.
    EXPECT_TRUE(path.contains(QPointF(150, 480)));
    EXPECT_FALSE(path.contains(QPointF(200, 500)));
    EXPECT_FALSE(path.contains(QPointF(280, 500)));
    EXPECT_FALSE(path.contains(QPointF(240, 400)));
    EXPECT_TRUE(path.contains(QPointF(330, 480)));
    // The stem is between x 192 and 288 where it meets the circle.
    EXPECT_TRUE(path.contains(QPointF(188, 490)));
    EXPECT_TRUE(path.contains(QPointF(292, 490)));
}

// What the non-zero rule makes of the cut-outs: holes stay open, pieces inside holes are filled.
TEST(SocialGlyphPaths, CutOutsAreOpenAndWhatIsInsideThemIsFilled)
{
    struct Probe {
        unsigned index;
        QPointF point;
        bool filled;
        const char *what;
    };
    const std::vector<Probe> probes{
        {1, {20, 256}, true, "the square around the f"},
        {1, {250, 400}, false, "the f's stem"},
        {5, {256, 300}, false, "the bird's body"},
        {5, {256, 20}, true, "the disc above the bird"},
        {7, {256, 20}, true, "the square above the g+"},
        {8, {167, 180}, true, "the counter of the g's bowl, inside the cut-out"},
        {8, {191, 388}, false, "the g's loop"},
        {12, {256, 8}, true, "the ball's rim"},
        {12, {400, 410}, false, "a piece between the seams"},
        {13, {371, 379}, true, "a piece, filled again inside the cut-out disc"},
        {13, {256, 256 - 0.8 * 239}, false, "the ball's rim, cut out as a line"},
        {14, {30, 256}, true, "the circle around the ball"},
        {15, {112, 256}, true, "a dot"},
        {15, {256, 256}, false, "between the dots"},
        {16, {152, 256}, false, "a dot cut out of the square"},
        {17, {360, 256}, false, "a dot cut out of the circle"},
        {18, {256, 120}, true, "the top flap"},
        {19, {256, 20}, true, "the square above the envelope"},
    };
    for (const Probe &probe : probes)
        EXPECT_EQ(gridPath(probe.index).contains(probe.point), probe.filled)
            << "glyph " << probe.index << ": " << probe.what;
}

} // namespace
