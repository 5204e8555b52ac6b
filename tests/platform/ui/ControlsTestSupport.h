#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

// Pixel probes for the drawn controls.
namespace controls {

inline QImage render(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline int distance(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// Whether some pixel of the area is (nearly) the colour.
inline bool areaHasColor(const QImage &image, const QRect &area, const QColor &color, int tolerance = 40)
{
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (distance(image.pixelColor(x, y), color) < tolerance)
                return true;
        }
    }
    return false;
}

} // namespace controls
