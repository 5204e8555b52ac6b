#include "shell/SocialGlyphShapes.h"

#include <QLineF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

// The glyphs are drawn from a few primitives: polygons with circular fillets, arcs of circles and
// ellipses (cubic pieces of at most a quarter turn), and hand-placed cubics for the bird. A filled
// piece runs clockwise on the screen, a hole counter-clockwise; a frame (rounded square or circle)
// runs counter-clockwise, so a mark drawn over it is a cut-out as it stands.

namespace {

using Contour = SocialGlyphContour;
using Corner = SocialGlyphContour::Corner;
using Shape = std::vector<SocialGlyphContour>;

constexpr double gridSize = 512.0;
constexpr QPointF gridCentre(256.0, 256.0);
constexpr double squareCornerRadius = gridSize / 6.0;

enum class Frame { None, Square, Circle };

// ---------------------------------------------------------------------------------------------
// Plane geometry

double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

double angleOf(QPointF centre, QPointF point)
{
    return degrees(std::atan2(point.y() - centre.y(), point.x() - centre.x()));
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

struct Circle {
    QPointF centre;
    double radius = 0.0;

    Circle grown(double by) const { return {centre, radius + by}; }
    bool contains(QPointF point) const { return distance(centre, point) < radius; }
};

// The circle through three points that are not on one line.
Circle circleThrough(QPointF a, QPointF b, QPointF c)
{
    const double d = 2.0 * (a.x() * (b.y() - c.y()) + b.x() * (c.y() - a.y()) + c.x() * (a.y() - b.y()));
    const auto squared = [](QPointF p) { return p.x() * p.x() + p.y() * p.y(); };
    const QPointF centre((squared(a) * (b.y() - c.y()) + squared(b) * (c.y() - a.y()) + squared(c) * (a.y() - b.y())) / d,
                         (squared(a) * (c.x() - b.x()) + squared(b) * (a.x() - c.x()) + squared(c) * (b.x() - a.x())) / d);
    return {centre, distance(centre, a)};
}

// Of the two points where the circles cross, the one nearer the hint.
QPointF crossing(const Circle &first, const Circle &second, QPointF hint)
{
    const double d = distance(first.centre, second.centre);
    const double along = (d * d + first.radius * first.radius - second.radius * second.radius) / (2.0 * d);
    const double across = std::sqrt(std::max(0.0, first.radius * first.radius - along * along));
    const QPointF axis = (second.centre - first.centre) / d;
    const QPointF foot = first.centre + axis * along;
    const QPointF normal(-axis.y(), axis.x());
    const QPointF one = foot + normal * across;
    const QPointF other = foot - normal * across;
    return distance(one, hint) <= distance(other, hint) ? one : other;
}

// The infinite line through a and b, moved sideways by offset (positive to the left of a→b as the
// eye sees it on the screen).
QLineF shifted(QPointF a, QPointF b, double offset)
{
    const QLineF line(a, b);
    const QPointF direction = (b - a) / line.length();
    const QPointF left(direction.y(), -direction.x());
    return line.translated(left * offset);
}

QPointF meeting(const QLineF &first, const QLineF &second)
{
    QPointF point;
    first.intersects(second, &point);
    return point;
}

QPointF onVertical(const QLineF &line, double x)
{
    return meeting(line, QLineF(x, 0.0, x, gridSize));
}

QPointF onHorizontal(const QLineF &line, double y)
{
    return meeting(line, QLineF(0.0, y, gridSize, y));
}

QPointF mirrored(QPointF point)
{
    return {gridSize - point.x(), point.y()};
}

// Continues the contour along a circle from the current point to the target, the short way round.
void arcAlong(Contour &contour, const Circle &circle, QPointF target, int cubics)
{
    const double from = angleOf(circle.centre, contour.current());
    double to = angleOf(circle.centre, target);
    if (to - from > 180.0)
        to -= 360.0;
    else if (from - to > 180.0)
        to += 360.0;
    contour.arcTo(circle.centre, circle.radius, circle.radius, from, to, cubics);
}

Contour oriented(const Contour &contour, bool clockwise)
{
    return (contour.orientation() > 0.0) == clockwise ? contour : contour.reversed();
}

Contour filled(const Contour &contour)
{
    return oriented(contour, true);
}

Contour hole(const Contour &contour)
{
    return oriented(contour, false);
}

Shape mapped(const Shape &shape, const QTransform &transform)
{
    Shape result;
    for (const Contour &contour : shape)
        result.push_back(contour.mapped(transform));
    return result;
}

// Scales a mark about the grid's centre and moves it by the offset.
QTransform fitting(double scale, QPointF offset = {})
{
    QTransform transform;
    transform.translate(gridCentre.x() + offset.x(), gridCentre.y() + offset.y());
    transform.scale(scale, scale);
    transform.translate(-gridCentre.x(), -gridCentre.y());
    return transform;
}

// ---------------------------------------------------------------------------------------------
// Frames

Contour squareFrame()
{
    const double r = squareCornerRadius;
    return Contour::roundedPolygon({{{0.0, 0.0}, r}, {{0.0, gridSize}, r}, {{gridSize, gridSize}, r}, {{gridSize, 0.0}, r}});
}

// From the top of the circle, running first to the left.
Contour circleFrame()
{
    return Contour::circle(gridCentre, gridSize / 2.0, 270.0, false);
}

Shape framed(Frame frame, const Shape &mark)
{
    Shape shape;
    if (frame == Frame::Square)
        shape.push_back(squareFrame());
    else if (frame == Frame::Circle)
        shape.push_back(circleFrame());
    shape.insert(shape.end(), mark.begin(), mark.end());
    return shape;
}

// ---------------------------------------------------------------------------------------------
// Facebook: the letter f

struct LetterF {
    double stemLeft, stemRight, top, armBottom, armRight;
    double barTop, barBottom, barLeft, barRight, barSlant;
    double bottom, outerRadius, innerRadius;

    // Clockwise from the top of the stem's left side.
    std::vector<Corner> corners() const
    {
        return {{{stemLeft, top}, outerRadius},
                {{armRight, top}},
                {{armRight, armBottom}},
                {{stemRight, armBottom}, innerRadius},
                {{stemRight, barTop}},
                {{barRight, barTop}},
                {{barRight - barSlant, barBottom}},
                {{stemRight, barBottom}},
                {{stemRight, bottom}},
                {{stemLeft, bottom}},
                {{stemLeft, barBottom}},
                {{barLeft, barBottom}},
                {{barLeft, barTop}},
                {{stemLeft, barTop}}};
    }
};

constexpr LetterF bareF{200, 296, 0, 88, 367, 176, 256, 128, 360, 8, 512, 120, 40};
// Runs out through the circle's lower edge.
constexpr LetterF circleF{192, 288, 92, 166, 344, 228, 302, 134, 338, 8, 0, 104, 34};

Shape facebook(Frame frame)
{
    const Contour letter = filled(Contour::roundedPolygon(bareF.corners()));
    if (frame == Frame::None)
        return {letter};
    if (frame == Frame::Square)
        return framed(frame, {letter.mapped(fitting(0.72, {24.0, 0.0}))});

    // The disc and the letter are one outline: the letter is a notch whose stem leaves through the
    // bottom of the circle.
    const Circle rim{gridCentre, gridSize / 2.0};
    const auto onLowerEdge = [&](double x) {
        const double dx = x - rim.centre.x();
        return QPointF(x, rim.centre.y() + std::sqrt(rim.radius * rim.radius - dx * dx));
    };
    const QPointF stemLeftFoot = onLowerEdge(circleF.stemLeft);
    const QPointF stemRightFoot = onLowerEdge(circleF.stemRight);

    std::vector<Corner> notch = circleF.corners();
    // From the stem's left foot up and round the letter to its right foot.
    std::rotate(notch.begin(), notch.begin() + 10, notch.end());
    notch.pop_back();
    notch.pop_back();
    notch.push_back({stemRightFoot});

    Contour disc(rim.centre + QPointF(0.0, -rim.radius));
    disc.arcTo(rim.centre, rim.radius, rim.radius, 270.0, 180.0, 1);
    disc.arcTo(rim.centre, rim.radius, rim.radius, 180.0, angleOf(rim.centre, stemLeftFoot), 1);
    disc.polylineTo(notch);
    disc.arcTo(rim.centre, rim.radius, rim.radius, angleOf(rim.centre, stemRightFoot), 0.0, 1);
    disc.arcTo(rim.centre, rim.radius, rim.radius, 0.0, -90.0, 1);
    return {disc.close()};
}

// ---------------------------------------------------------------------------------------------
// Twitter: the bird, all curves, facing right

Contour bird()
{
    struct Piece {
        QPointF control1, control2, end;
    };
    // Clockwise from the tip of the lower beak: throat, chest, belly, tail, three wing feathers,
    // back, head and the upper beak.
    static const std::array<Piece, 21> pieces{{
        {{476, 146}, {462, 160}, {448, 172}},
        {{450, 190}, {452, 208}, {452, 228}},
        {{452, 258}, {446, 282}, {436, 302}},
        {{426, 322}, {416, 338}, {402, 354}},
        {{374, 386}, {336, 418}, {296, 438}},
        {{262, 456}, {222, 464}, {180, 464}},
        {{116, 464}, {56, 440}, {16, 404}},
        {{60, 414}, {108, 406}, {148, 388}},
        {{102, 372}, {70, 340}, {56, 300}},
        {{80, 304}, {104, 302}, {126, 292}},
        {{84, 268}, {52, 236}, {42, 198}},
        {{60, 204}, {80, 202}, {98, 196}},
        {{62, 168}, {44, 124}, {52, 80}},
        {{92, 118}, {132, 140}, {176, 150}},
        {{200, 156}, {224, 160}, {246, 162}},
        {{242, 142}, {242, 122}, {250, 104}},
        {{262, 70}, {300, 48}, {344, 48}},
        {{378, 48}, {406, 62}, {426, 84}},
        {{452, 82}, {478, 74}, {500, 60}},
        {{488, 82}, {476, 98}, {462, 110}},
        {{474, 114}, {486, 118}, {496, 124}},
    }};
    Contour contour(QPointF(496, 124));
    for (const Piece &piece : pieces)
        contour.cubicTo(piece.control1, piece.control2, piece.end);
    return filled(contour.close());
}

Shape twitter(Frame frame)
{
    if (frame == Frame::None)
        return {bird()};
    const double scale = frame == Frame::Square ? 0.68 : 0.62;
    return framed(frame, {bird().mapped(fitting(scale, {0.0, 4.0}))});
}

// ---------------------------------------------------------------------------------------------
// Google+: a double-storey g and a plus

struct PlusSign {
    QPointF centre;
    double reach, halfWidth, cornerRadius;

    Contour contour() const
    {
        const double x = centre.x();
        const double y = centre.y();
        const double a = reach;
        const double t = halfWidth;
        const double r = cornerRadius;
        return filled(Contour::roundedPolygon({{{x - t, y - a}, r},
                                               {{x + t, y - a}, r},
                                               {{x + t, y - t}},
                                               {{x + a, y - t}, r},
                                               {{x + a, y + t}, r},
                                               {{x + t, y + t}},
                                               {{x + t, y + a}, r},
                                               {{x - t, y + a}, r},
                                               {{x - t, y + t}},
                                               {{x - a, y + t}, r},
                                               {{x - a, y - t}, r},
                                               {{x - t, y - t}}}));
    }
};

// How many cubic pieces each part of the g's outline takes.
struct LetterGDetail {
    int earCubics; // 2: a curved underside; 1: a straight underside and a sweep into the bowl
    int bowlRight; // the bowl from the ear round to the link
    int loop;      // the lower loop
    bool stencil;  // the link cut through, leaving the two storeys apart
};

// A point of a smooth outline and the direction in which the outline passes it.
struct Knot {
    QPointF point;
    QPointF direction;
};

QPointF normalised(QPointF vector)
{
    return vector / std::hypot(vector.x(), vector.y());
}

// A cubic from the current point, leaving it in the given direction, to the knot.
void smoothTo(Contour &contour, QPointF leaving, const Knot &to)
{
    const QPointF from = contour.current();
    const double handle = distance(from, to.point) / 3.0;
    contour.cubicTo(from + normalised(leaving) * handle, to.point - normalised(to.direction) * handle, to.point);
}

struct LetterG {
    QPointF bowlCentre{150, 152};
    double bowlRadiusX = 116, bowlRadiusY = 120;
    double bowlCounterX = 56, bowlCounterY = 68;
    QPointF loopCentre{160, 387};
    double loopRadiusX = 140, loopRadiusY = 78;
    double loopCounterX = 94, loopCounterY = 36;
    double earRight = 290, earBottom = 96;
    double earJoinAngle = -12; // where the ear's underside meets the bowl
    double linkRightAngle = 100; // where the link leaves the bowl, on the bowl
    double linkLeftAngle = 140;
    double loopRightAngle = 258; // where the link meets the loop, on the loop
    double loopLeftAngle = 198;
    Knot linkRight{{110, 292}, {-0.3, 1}}; // halfway down the link, going down
    Knot linkLeft{{70, 292}, {0.15, -1}};  // and going up
    double gapTop = 282, gapBottom = 302;  // the stencil cut

    QPointF onBowl(double angle) const
    {
        return Contour::pointOnEllipse(bowlCentre, bowlRadiusX, bowlRadiusY, angle);
    }
    QPointF onLoop(double angle) const
    {
        return Contour::pointOnEllipse(loopCentre, loopRadiusX, loopRadiusY, angle);
    }
    // The direction of a clockwise run along the bowl or the loop.
    QPointF alongBowl(double angle) const { return alongEllipse(bowlRadiusX, bowlRadiusY, angle); }
    QPointF alongLoop(double angle) const { return alongEllipse(loopRadiusX, loopRadiusY, angle); }
    static QPointF alongEllipse(double radiusX, double radiusY, double angle)
    {
        const double radians = angle * std::numbers::pi / 180.0;
        return normalised({-radiusX * std::sin(radians), radiusY * std::cos(radians)});
    }

    // From the top of the bowl: the flat top of the ear, its end, and its underside sweeping back
    // into the bowl.
    void addEar(Contour &outline, int cubics) const
    {
        const QPointF earTop(earRight, bowlCentre.y() - bowlRadiusY);
        const QPointF earCorner(earRight, earBottom);
        const Knot join{onBowl(earJoinAngle), alongBowl(earJoinAngle)};
        outline.lineTo(earTop).lineTo(earCorner);
        const Knot underside{{earRight - 22, earBottom + 2}, {-1, 0.1}};
        if (cubics == 2)
            smoothTo(outline, {-1, 0}, underside);
        else
            outline.lineTo(underside.point);
        smoothTo(outline, underside.direction, join);
    }

    Shape shape(const LetterGDetail &detail) const
    {
        const QPointF top = onBowl(270);
        const Knot bowlRight{onBowl(linkRightAngle), alongBowl(linkRightAngle)};
        const Knot bowlLeft{onBowl(linkLeftAngle), alongBowl(linkLeftAngle)};
        const Knot loopRight{onLoop(loopRightAngle), alongLoop(loopRightAngle)};
        const Knot loopLeft{onLoop(loopLeftAngle), alongLoop(loopLeftAngle)};

        Shape shape;
        if (!detail.stencil) {
            Contour outline(top);
            addEar(outline, detail.earCubics);
            outline.arcTo(bowlCentre, bowlRadiusX, bowlRadiusY, earJoinAngle, linkRightAngle, detail.bowlRight);
            smoothTo(outline, bowlRight.direction, linkRight);
            smoothTo(outline, linkRight.direction, loopRight);
            outline.arcTo(loopCentre, loopRadiusX, loopRadiusY, loopRightAngle, loopLeftAngle + 360, detail.loop);
            smoothTo(outline, loopLeft.direction, linkLeft);
            smoothTo(outline, linkLeft.direction, bowlLeft);
            outline.arcTo(bowlCentre, bowlRadiusX, bowlRadiusY, linkLeftAngle, 270, 3);
            shape.push_back(filled(outline.close()));
        } else {
            // The upper storey, the bowl and the ear, with the link's stub cut flat.
            const Knot upperRight{{linkRight.point.x(), gapTop}, linkRight.direction};
            const QPointF upperLeft(linkLeft.point.x(), gapTop);
            Contour upper(top);
            addEar(upper, detail.earCubics);
            upper.arcTo(bowlCentre, bowlRadiusX, bowlRadiusY, earJoinAngle, linkRightAngle, detail.bowlRight);
            smoothTo(upper, bowlRight.direction, upperRight);
            upper.lineTo(upperLeft);
            smoothTo(upper, linkLeft.direction, bowlLeft);
            upper.arcTo(bowlCentre, bowlRadiusX, bowlRadiusY, linkLeftAngle, 270, 3);
            shape.push_back(filled(upper.close()));

            // The lower storey, the loop with its stub.
            const QPointF lowerLeft(linkLeft.point.x(), gapBottom);
            Contour lower(lowerLeft);
            lower.lineTo({linkRight.point.x(), gapBottom});
            smoothTo(lower, linkRight.direction, loopRight);
            lower.arcTo(loopCentre, loopRadiusX, loopRadiusY, loopRightAngle, loopLeftAngle + 360, detail.loop);
            smoothTo(lower, loopLeft.direction, {lowerLeft, linkLeft.direction});
            shape.push_back(filled(lower.close()));
        }
        shape.push_back(hole(Contour::ellipse(bowlCentre, bowlCounterX, bowlCounterY, 0, true)));
        shape.push_back(hole(Contour::ellipse(loopCentre, loopCounterX, loopCounterY, 0, true)));
        return shape;
    }
};

Shape googlePlus(Frame frame)
{
    const LetterG letter;
    const PlusSign sharpPlus{{412, 152}, 84, 28, 0};
    Shape mark;
    double scale = 1.0;
    switch (frame) {
    case Frame::None:
        mark = letter.shape({2, 3, 5, false});
        mark.push_back(sharpPlus.contour());
        return mark;
    case Frame::Square:
        mark = letter.shape({2, 4, 6, true});
        mark.push_back(sharpPlus.contour());
        scale = 0.74;
        break;
    case Frame::Circle:
        mark = letter.shape({1, 3, 6, false});
        mark.push_back(PlusSign{{412, 152}, 84, 28, 10}.contour());
        scale = 0.68;
        break;
    }
    return framed(frame, mapped(mark, fitting(scale, {0.0, 2.0})));
}

// ---------------------------------------------------------------------------------------------
// Pinterest: the letter p, a bowl open at the lower left and a tapering stem

Contour letterP()
{
    const Circle outer{{250, 206}, 194};
    const Circle inner{{250, 206}, 108};
    const double bowlEnd = 150; // where the bowl stops, at the lower left
    const QPointF stemTopRight(290, 134);
    const QPointF stemTopLeft(222, 126);
    const QPointF tip(176, 512);
    const Circle stemRight = circleThrough(stemTopRight, {240, 330}, tip);
    const Circle stemLeft = circleThrough(stemTopLeft, {180, 330}, tip);
    const QPointF stemMeetsOuter = crossing(stemRight, outer, {205, 398});
    const QPointF stemMeetsInner = crossing(stemRight, inner, {260, 312});

    const QPointF outerEnd = Contour::pointOnEllipse(outer.centre, outer.radius, outer.radius, bowlEnd);
    const QPointF innerEnd = Contour::pointOnEllipse(inner.centre, inner.radius, inner.radius, bowlEnd);

    Contour contour(outerEnd);
    contour.arcTo(outer.centre, outer.radius, outer.radius, bowlEnd, angleOf(outer.centre, stemMeetsOuter) + 360, 4);
    arcAlong(contour, stemRight, tip, 1);
    arcAlong(contour, stemLeft, stemTopLeft, 1);
    contour.cubicTo(stemTopLeft + QPointF(6, -30), stemTopRight + QPointF(-2, -34), stemTopRight);
    arcAlong(contour, stemRight, stemMeetsInner, 1);
    contour.arcTo(inner.centre, inner.radius, inner.radius, angleOf(inner.centre, stemMeetsInner), bowlEnd - 360, 3);
    // A round end to the bowl.
    const double radians = bowlEnd * std::numbers::pi / 180.0;
    const QPointF onward(std::sin(radians), -std::cos(radians));
    const double reach = (outer.radius - inner.radius) * 0.62;
    contour.cubicTo(innerEnd + onward * reach, outerEnd + onward * reach, outerEnd);
    return filled(contour.close());
}

Shape pinterest(Frame frame)
{
    if (frame == Frame::None)
        return {letterP()};
    const double scale = frame == Frame::Square ? 0.68 : 0.6;
    return framed(frame, {letterP().mapped(fitting(scale, {8.0, 0.0}))});
}

// ---------------------------------------------------------------------------------------------
// Dribbble: a ball with three seams

// The ball's disc, and the six pieces that the rim and seams leave between them, as holes.
Shape ball()
{
    const double lineWidth = 34;
    const Circle disc{gridCentre, gridSize / 2.0};
    const Circle rim = disc.grown(-lineWidth);
    const auto onRim = [&](double angle, double inset) {
        return Contour::pointOnEllipse(rim.centre, rim.radius + inset, rim.radius + inset, angle);
    };
    const auto seamEnd = [&](double angle) { return onRim(angle, lineWidth / 2.0); };
    // Seams from rim to rim: a long one from the top left to the bottom right, one across the
    // upper half and one across the lower right.
    const std::array<Circle, 3> seams{
        circleThrough(seamEnd(248), {214, 250}, seamEnd(74)),
        circleThrough(seamEnd(192), {262, 208}, seamEnd(330)),
        circleThrough(seamEnd(122), {330, 356}, seamEnd(14)),
    };
    const QPointF upperCrossing = crossing(seams[0], seams[1], {220, 200});
    const QPointF lowerCrossing = crossing(seams[0], seams[2], {300, 400});

    // A piece runs clockwise along the rim from one seam's end to the next, then back along seams;
    // along a seam its edge is that seam's border on the piece's side.
    struct Edge {
        int seam;
        int cubics;
    };
    struct Piece {
        double rimFrom, rimTo;
        int rimCubics;
        std::vector<Edge> seamEdges;
        std::vector<QPointF> crossings; // near the corners between consecutive seam edges
    };
    const std::array<Piece, 6> pieces{{
        {14, 74, 1, {{0, 1}, {2, 1}}, {lowerCrossing}},
        {74, 122, 1, {{2, 1}, {0, 1}}, {lowerCrossing}},
        {122, 192, 1, {{1, 1}, {0, 2}, {2, 1}}, {upperCrossing, lowerCrossing}},
        {192, 248, 1, {{0, 1}, {1, 1}}, {upperCrossing}},
        {248, 330, 2, {{1, 1}, {0, 1}}, {upperCrossing}},
        {330, 374, 1, {{2, 1}, {0, 2}, {1, 1}}, {lowerCrossing, upperCrossing}},
    }};

    Shape shape{filled(Contour::circle(disc.centre, disc.radius, 270, true))};
    for (const Piece &piece : pieces) {
        const QPointF inside = onRim((piece.rimFrom + piece.rimTo) / 2.0, -lineWidth);
        const auto border = [&](const Edge &edge) {
            const Circle &seam = seams[static_cast<std::size_t>(edge.seam)];
            return seam.grown(seam.contains(inside) ? -lineWidth / 2.0 : lineWidth / 2.0);
        };
        const auto &edges = piece.seamEdges;
        const QPointF first = crossing(rim, border(edges.front()), seamEnd(piece.rimTo));
        const QPointF last = crossing(border(edges.back()), rim, seamEnd(piece.rimFrom));

        Contour contour(last);
        arcAlong(contour, rim, first, piece.rimCubics);
        for (std::size_t i = 0; i < edges.size(); ++i) {
            const QPointF corner = i + 1 < edges.size()
                                       ? crossing(border(edges[i]), border(edges[i + 1]), piece.crossings[i])
                                       : last;
            arcAlong(contour, border(edges[i]), corner, edges[i].cubics);
        }
        shape.push_back(hole(contour.close()));
    }
    return shape;
}

Shape dribbble(Frame frame)
{
    if (frame == Frame::None)
        return ball();
    // Over a frame the ball's disc is a cut-out and its pieces, wound with the frame again, are
    // filled: the outline and the seams show as lines.
    return framed(frame, mapped(ball(), fitting(frame == Frame::Square ? 0.8 : 0.76)));
}

// ---------------------------------------------------------------------------------------------
// Flickr: two dots

Shape flickr(Frame frame)
{
    if (frame == Frame::None) {
        // Dots of 224 across with a short flat at their top and bottom.
        const auto dot = [](double centreX) {
            const double r = 108;
            return filled(Contour::roundedPolygon({{{centreX - 112, 256 - r}, r},
                                                   {{centreX + 112, 256 - r}, r},
                                                   {{centreX + 112, 256 + r}, r},
                                                   {{centreX - 112, 256 + r}, r}}));
        };
        return {dot(112), dot(400)};
    }
    const double radius = frame == Frame::Square ? 84 : 74;
    const double spacing = frame == Frame::Square ? 104 : 92;
    return framed(frame, {filled(Contour::circle({256 - spacing, 256}, radius, 270, true)),
                          filled(Contour::circle({256 + spacing, 256}, radius, 270, true))});
}

// ---------------------------------------------------------------------------------------------
// Mail: the back of an envelope, its flaps parted by narrow gaps

struct Envelope {
    double left = 32, right = 480, top = 64, bottom = 448;
    double cornerRadius = 32;
    double gap = 20;
    double flapSide = 112; // where the top flap's slanted edges leave the sides
};

// Top flap with a flat tip, two side flaps meeting in the middle, bottom flap with a point.
Shape bareEnvelope()
{
    const Envelope e;
    const double tipY = 240;
    const double tipHalf = 24;
    const QPointF apex(256, 300);
    const double foldSide = 400;
    const double r = e.cornerRadius;

    const Contour flap = filled(Contour::roundedPolygon({{{e.left, e.top}, r},
                                                         {{e.right, e.top}, r},
                                                         {{e.right, e.flapSide}},
                                                         {{256 + tipHalf, tipY}},
                                                         {{256 - tipHalf, tipY}},
                                                         {{e.left, e.flapSide}}}));
    const Contour bottomFlap = filled(Contour::roundedPolygon({{apex},
                                                               {{e.right, foldSide}},
                                                               {{e.right, e.bottom}, r},
                                                               {{e.left, e.bottom}, r},
                                                               {{e.left, foldSide}}}));
    // The left flap, bordered by the gaps along the top flap, under its tip, down the middle and
    // along the bottom flap.
    const QLineF underFlap = shifted({e.left, e.flapSide}, {256 - tipHalf, tipY}, -e.gap);
    const QLineF overFold = shifted({e.left, foldSide}, apex, e.gap);
    const double middle = 256 - e.gap / 2;
    const std::vector<QPointF> side{onVertical(underFlap, e.left), onHorizontal(underFlap, tipY + e.gap),
                                    {middle, tipY + e.gap}, onVertical(overFold, middle),
                                    onVertical(overFold, e.left)};
    std::vector<Corner> leftCorners;
    std::vector<Corner> rightCorners;
    for (const QPointF &point : side) {
        leftCorners.push_back({point});
        rightCorners.push_back({mirrored(point)});
    }
    return {flap, filled(Contour::roundedPolygon(leftCorners)), filled(Contour::roundedPolygon(rightCorners)),
            bottomFlap};
}

// Over a frame: rounded tips, and the bottom flap's folds run into the bottom corners.
Shape framedEnvelope()
{
    const Envelope e;
    const QPointF tip(256, 250);
    const QPointF apex(256, 292);
    const double r = e.cornerRadius;
    const Contour flap = filled(Contour::roundedPolygon({{{e.left, e.top}, r},
                                                         {{e.right, e.top}, r},
                                                         {{e.right, e.flapSide}},
                                                         {tip, 26},
                                                         {{e.left, e.flapSide}}}));
    const Contour bottomFlap = filled(
        Contour::roundedPolygon({{apex, 26}, {{e.right, e.bottom}, 12}, {{e.left, e.bottom}, 12}}));
    const QLineF underFlap = shifted({e.left, e.flapSide}, tip, -e.gap);
    const QLineF overFold = shifted({e.left, e.bottom}, apex, e.gap);
    const std::vector<QPointF> side{onVertical(underFlap, e.left), meeting(underFlap, overFold),
                                    onVertical(overFold, e.left)};
    const Contour leftFlap = filled(Contour::roundedPolygon({{side[0]}, {side[1], 16}, {side[2]}}));
    const Contour rightFlap =
        filled(Contour::roundedPolygon({{mirrored(side[0])}, {mirrored(side[1]), 16}, {mirrored(side[2])}}));
    return {flap, leftFlap, rightFlap, bottomFlap};
}

Shape mail(Frame frame)
{
    if (frame == Frame::None)
        return bareEnvelope();
    return framed(frame, mapped(framedEnvelope(), fitting(frame == Frame::Square ? 0.72 : 0.62)));
}

} // namespace

std::vector<SocialGlyphContour> socialGlyphShape(int index)
{
    if (index < 0 || index >= socialGlyphCount)
        return {};
    static constexpr std::array frames{Frame::None, Frame::Square, Frame::Circle};
    const Frame frame = frames[static_cast<std::size_t>(index % 3)];
    switch (index / 3) {
    case 0:
        return facebook(frame);
    case 1:
        return twitter(frame);
    case 2:
        return googlePlus(frame);
    case 3:
        return pinterest(frame);
    case 4:
        return dribbble(frame);
    case 5:
        return flickr(frame);
    default:
        return mail(frame);
    }
}
