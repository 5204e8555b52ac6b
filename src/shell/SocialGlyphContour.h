#pragma once

#include <QPointF>

#include <vector>

class QPainterPath;
class QTransform;

// One closed outline of a social-network glyph, in units of the 512 grid (y grows downwards).
// Every segment is kept as it is drawn, so a contour adds exactly its own lines and cubics to a
// path: it ends on its start point and closing it adds no segment of its own.
// Angles are in degrees on the screen: 0 points right, 90 points down, so a growing angle runs
// clockwise as the eye sees it.
class SocialGlyphContour {
public:
    struct Segment {
        bool cubic = false;
        QPointF control1;
        QPointF control2;
        QPointF end;
    };

    // A corner of a polygon and the radius of the circular fillet that rounds it (0: sharp).
    struct Corner {
        QPointF point;
        double radius = 0.0;
    };

    explicit SocialGlyphContour(QPointF start);

    // A polygon whose rounded corners become one cubic each; edges that the fillets use up
    // entirely are left out.
    static SocialGlyphContour roundedPolygon(const std::vector<Corner> &corners);
    // A whole ellipse of four cubic quarters, starting at startAngle.
    static SocialGlyphContour ellipse(QPointF centre, double radiusX, double radiusY, double startAngle,
                                      bool clockwise);
    static SocialGlyphContour circle(QPointF centre, double radius, double startAngle, bool clockwise);

    SocialGlyphContour &lineTo(QPointF point);
    // Runs from the current point through the corners, rounding those with a radius; the last
    // corner is where the run ends and must be sharp.
    SocialGlyphContour &polylineTo(const std::vector<Corner> &corners);
    SocialGlyphContour &cubicTo(QPointF control1, QPointF control2, QPointF end);
    // An elliptical arc from the current point, which must lie on the ellipse at fromAngle, drawn as
    // the given number of equal cubic pieces. The arc runs clockwise when toAngle > fromAngle.
    SocialGlyphContour &arcTo(QPointF centre, double radiusX, double radiusY, double fromAngle, double toAngle,
                              int cubics);
    // Ends the contour on its start point with the last segment; the end point must already be
    // within a hair of the start.
    SocialGlyphContour &close();

    QPointF start() const;
    QPointF current() const;
    const std::vector<Segment> &segments() const;
    // Twice the signed area of the outline's control polygon: positive when it runs clockwise on the
    // screen. Good enough to tell the sense of a contour.
    double orientation() const;

    SocialGlyphContour reversed() const;
    SocialGlyphContour mapped(const QTransform &transform) const;
    // Appends the contour to the path with every point multiplied by scale.
    void appendTo(QPainterPath &path, double scale) const;

    static QPointF pointOnEllipse(QPointF centre, double radiusX, double radiusY, double angle);

private:
    QPointF start_;
    std::vector<Segment> segments_;
};
