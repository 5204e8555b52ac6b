/*
 * Builds closed outlines for the social glyphs from straight and cubic segments: a contour keeps a
 * start point and a list of segments, each ending where the next begins, and grows through lineTo,
 * cubicTo, arcTo and polylineTo. Rounded corners become cubic fillets and elliptical arcs become
 * runs of cubics. roundedPolygon, ellipse and close leave the last end exactly on the start, which
 * reversed relies on, and appendTo hands the finished outline to a QPainterPath.
 */
#include "shell/SocialGlyphContour.h"

#include <QLineF>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace {

// Distances below this count as the same point, both for skipping zero-length lines and for
// checking that a contour closes.
constexpr double samePointTolerance = 1e-6;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

QPointF unit(QPointF vector)
{
    const double length = std::hypot(vector.x(), vector.y());
    return length > 0.0 ? vector / length : QPointF();
}

bool isSamePoint(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) < samePointTolerance;
}

// Where a fillet of the corner starts and ends, and how far its controls stand off those points.
struct Fillet {
    QPointF entry;
    QPointF exit;
    QPointF control1;
    QPointF control2;
};

// With the turn angle θ between the incoming and outgoing directions, the arc touches each side
// r·tan(θ/2) from the corner, and each control stands 4/3·tan(θ/4)·r along its side, the usual
// cubic fit to a circular arc. For a right angle with r = 10, entry and exit lie 10 from the
// corner and the handles are about 5.52 long.
Fillet filletAt(QPointF previous, QPointF corner, QPointF next, double radius)
{
    const QPointF in = unit(corner - previous);
    const QPointF out = unit(next - corner);
    // The dot product is clamped because rounding can push it just outside the -1 to 1 domain of
    // acos.
    const double cosine = std::clamp(in.x() * out.x() + in.y() * out.y(), -1.0, 1.0);
    const double turn = std::acos(cosine);
    const double tangentLength = radius * std::tan(turn / 2.0);
    const double handle = 4.0 / 3.0 * std::tan(turn / 4.0) * radius;
    Fillet fillet;
    fillet.entry = corner - in * tangentLength;
    fillet.exit = corner + out * tangentLength;
    fillet.control1 = fillet.entry + in * handle;
    fillet.control2 = fillet.exit - out * handle;
    return fillet;
}

} // namespace

SocialGlyphContour::SocialGlyphContour(QPointF start)
    : start_(start)
{
}

SocialGlyphContour SocialGlyphContour::roundedPolygon(const std::vector<Corner> &corners)
{
    const auto count = corners.size();
    assert(count >= 3);
    const auto filletOf = [&](std::size_t i) {
        const QPointF previous = corners[(i + count - 1) % count].point;
        const QPointF next = corners[(i + 1) % count].point;
        return filletAt(previous, corners[i].point, next, corners[i].radius);
    };
    const auto exitOf = [&](std::size_t i) {
        return corners[i].radius > 0.0 ? filletOf(i).exit : corners[i].point;
    };

    // The walk starts just past corner 0, at its fillet exit or the point itself, visits corners 1
    // to count-1 and then corner 0 last, and so ends exactly on the start.
    SocialGlyphContour contour(exitOf(0));
    for (std::size_t step = 1; step <= count; ++step) {
        const std::size_t i = step % count;
        if (corners[i].radius > 0.0) {
            const Fillet fillet = filletOf(i);
            // A straight run is added only when the previous fillet does not already end at this
            // entry, because lineTo refuses a zero-length line.
            if (!isSamePoint(contour.current(), fillet.entry))
                contour.lineTo(fillet.entry);
            contour.cubicTo(fillet.control1, fillet.control2, i == 0 ? contour.start() : fillet.exit);
        } else {
            contour.lineTo(i == 0 ? contour.start() : corners[i].point);
        }
    }
    return contour;
}

SocialGlyphContour SocialGlyphContour::ellipse(QPointF centre, double radiusX, double radiusY, double startAngle,
                                               bool clockwise)
{
    SocialGlyphContour contour(pointOnEllipse(centre, radiusX, radiusY, startAngle));
    const double sweep = clockwise ? 360.0 : -360.0;
    // Four cubics of 90 degrees each; since y is taken from sin, a positive sweep runs clockwise
    // on a canvas whose y axis points down.
    contour.arcTo(centre, radiusX, radiusY, startAngle, startAngle + sweep, 4);
    return contour.close();
}

SocialGlyphContour SocialGlyphContour::circle(QPointF centre, double radius, double startAngle, bool clockwise)
{
    return ellipse(centre, radius, radius, startAngle, clockwise);
}

SocialGlyphContour &SocialGlyphContour::lineTo(QPointF point)
{
    assert(!isSamePoint(current(), point));
    segments_.push_back({false, {}, {}, point});
    return *this;
}

SocialGlyphContour &SocialGlyphContour::polylineTo(const std::vector<Corner> &corners)
{
    // The last corner must be sharp, because a rounded corner needs the next corner for its
    // outgoing direction; the first corner takes its incoming direction from the current point.
    assert(!corners.empty() && corners.back().radius == 0.0);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (corners[i].radius > 0.0) {
            const QPointF previous = i == 0 ? current() : corners[i - 1].point;
            const Fillet fillet = filletAt(previous, corners[i].point, corners[i + 1].point, corners[i].radius);
            if (!isSamePoint(current(), fillet.entry))
                lineTo(fillet.entry);
            cubicTo(fillet.control1, fillet.control2, fillet.exit);
        } else {
            lineTo(corners[i].point);
        }
    }
    return *this;
}

SocialGlyphContour &SocialGlyphContour::cubicTo(QPointF control1, QPointF control2, QPointF end)
{
    segments_.push_back({true, control1, control2, end});
    return *this;
}

SocialGlyphContour &SocialGlyphContour::arcTo(QPointF centre, double radiusX, double radiusY, double fromAngle,
                                              double toAngle, int cubics)
{
    assert(cubics > 0);
    assert(std::hypot(current().x() - pointOnEllipse(centre, radiusX, radiusY, fromAngle).x(),
                      current().y() - pointOnEllipse(centre, radiusX, radiusY, fromAngle).y()) < 1e-3);
    const double piece = (toAngle - fromAngle) / cubics;
    // Angles are in degrees. This is the same 4/3·tan(φ/4) factor as in a fillet, applied to the
    // ellipse's tangent, its derivative per radian; for a quarter turn it is about 0.5523.
    const double handle = 4.0 / 3.0 * std::tan(radians(piece) / 4.0);
    const auto tangent = [&](double angle) {
        return QPointF(-radiusX * std::sin(radians(angle)), radiusY * std::cos(radians(angle)));
    };
    for (int i = 0; i < cubics; ++i) {
        const double from = fromAngle + piece * i;
        // The last piece ends exactly at toAngle, so rounding in piece cannot leave the arc short.
        const double to = i + 1 == cubics ? toAngle : from + piece;
        const QPointF begin = current();
        const QPointF end = pointOnEllipse(centre, radiusX, radiusY, to);
        cubicTo(begin + tangent(from) * handle, end - tangent(to) * handle, end);
    }
    return *this;
}

SocialGlyphContour &SocialGlyphContour::close()
{
    assert(!segments_.empty());
    assert(isSamePoint(segments_.back().end, start_));
    // Snaps the end onto the exact start, so later code can compare the two as equal.
    segments_.back().end = start_;
    return *this;
}

QPointF SocialGlyphContour::start() const
{
    return start_;
}

QPointF SocialGlyphContour::current() const
{
    return segments_.empty() ? start_ : segments_.back().end;
}

const std::vector<SocialGlyphContour::Segment> &SocialGlyphContour::segments() const
{
    return segments_;
}

double SocialGlyphContour::orientation() const
{
    // The shoelace sum over the start, every control point, every end and back to the start: twice
    // the signed area of the control polygon, whose sign tells the winding and flips under
    // reversed.
    double sum = 0.0;
    QPointF previous = start_;
    const auto visit = [&](QPointF point) {
        sum += previous.x() * point.y() - point.x() * previous.y();
        previous = point;
    };
    for (const Segment &segment : segments_) {
        if (segment.cubic) {
            visit(segment.control1);
            visit(segment.control2);
        }
        visit(segment.end);
    }
    visit(start_);
    return sum;
}

SocialGlyphContour SocialGlyphContour::reversed() const
{
    SocialGlyphContour contour(start_);
    // Segments are walked from last to first; each new one ends where its original began, with its
    // two controls swapped. The start is kept, and it equals the old last end only for a contour
    // that closes on its start.
    for (auto i = segments_.size(); i-- > 0;) {
        const QPointF end = i == 0 ? start_ : segments_[i - 1].end;
        const Segment &segment = segments_[i];
        contour.segments_.push_back({segment.cubic, segment.control2, segment.control1, end});
    }
    return contour;
}

SocialGlyphContour SocialGlyphContour::mapped(const QTransform &transform) const
{
    SocialGlyphContour contour(transform.map(start_));
    for (const Segment &segment : segments_) {
        contour.segments_.push_back(
            {segment.cubic, transform.map(segment.control1), transform.map(segment.control2), transform.map(segment.end)});
    }
    // Needs at least one segment; the mapped last end is set to the mapped start, so rounding in
    // the transform cannot open the contour.
    contour.segments_.back().end = contour.start_;
    return contour;
}

void SocialGlyphContour::appendTo(QPainterPath &path, double scale) const
{
    // Every point is multiplied by scale, and closeSubpath joins the last end to the start.
    path.moveTo(start_ * scale);
    for (const Segment &segment : segments_) {
        if (segment.cubic)
            path.cubicTo(segment.control1 * scale, segment.control2 * scale, segment.end * scale);
        else
            path.lineTo(segment.end * scale);
    }
    path.closeSubpath();
}

QPointF SocialGlyphContour::pointOnEllipse(QPointF centre, double radiusX, double radiusY, double angle)
{
    return centre + QPointF(radiusX * std::cos(radians(angle)), radiusY * std::sin(radians(angle)));
}
