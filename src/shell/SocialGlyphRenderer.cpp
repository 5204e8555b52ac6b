#include "shell/SocialGlyphRenderer.h"

#include "graphics/StackBlur.h"
#include "shell/SocialGlyphPaths.h"

#include <QColor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace {

constexpr double gridSize = 512.0;

struct Shadow {
    QPointF offset;
    double blur = 0.0;
    QColor color;
};

struct StyleLook {
    QPointF shadowOffset;
    double strokeWidth = 0.0;
};

StyleLook lookOf(int style)
{
    switch (style) {
    case 0:
        return {{0.1, 1.1}, 0.0};
    case 1:
        return {{-0.1, -1.1}, 0.0};
    case 2:
        return {{0.0, 0.0}, 1.0};
    default:
        return {{0.0, 0.0}, 0.0};
    }
}

double mainScreenScale()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

QImage transparentCanvas(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Fills the shape as a drawing with a shadow does: first the shadow, the shape's silhouette moved
// by the offset, blurred and coloured, then the shape itself over it. An active clip applies to
// both, with soft edges.
void fillWithShadow(QImage &canvas, const QPainterPath &shape, const QColor &color, const Shadow &shadow,
                    const QPainterPath *clip = nullptr)
{
    QImage layer = transparentCanvas(canvas.width());
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor shadowColor = shadow.color;
        shadowColor.setAlphaF(shadowColor.alphaF() * color.alphaF());
        painter.fillPath(shape.translated(shadow.offset), shadowColor);
    }
    layer = graphics::stackBlur(layer, static_cast<int>(std::lround(shadow.blur)));
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape, color);
        if (clip) {
            // A composition mode acts only where its source draws, so the mask covers the canvas.
            QImage mask = transparentCanvas(canvas.width());
            QPainter maskPainter(&mask);
            maskPainter.setRenderHint(QPainter::Antialiasing);
            maskPainter.fillPath(*clip, Qt::black);
            maskPainter.end();
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.drawImage(0, 0, mask);
        }
    }
    QPainter painter(&canvas);
    painter.drawImage(0, 0, layer);
}

// Moves a shadow offset a further tenth away from zero; a zero counts as positive. Worked in double
// precision and kept in single precision, as a graphics context keeps an offset.
double nudgedAway(double value)
{
    return static_cast<float>(value + (value >= 0.0 ? 0.1 : -0.1));
}

// The black shadow that the area around the glyph casts into it: the area is drawn a whole width
// to the left, out of the glyph, and only its shadow, carried back by the offset, falls inside.
void drawInnerShadow(QImage &canvas, const QPainterPath &glyph, QPointF offset, double blur)
{
    const QRectF bounds = glyph.boundingRect();
    const QRectF grown = bounds.adjusted(-blur, -blur, blur, blur).translated(-offset);
    const QRectF around = grown.united(bounds).adjusted(-1, -1, 1, 1);

    QPainterPath surrounding;
    surrounding.addRect(around);
    surrounding.addPath(glyph);
    surrounding.setFillRule(Qt::OddEvenFill);

    // std::round takes halves away from zero.
    const double width = std::round(around.width());
    const Shadow shadow{{nudgedAway(offset.x() + width), nudgedAway(offset.y())}, blur, Qt::black};
    fillWithShadow(canvas, surrounding.translated(-width, 0), Qt::gray, shadow, &glyph);
}

} // namespace

QImage renderSocialGlyph(unsigned index, double size, const QColor &fill, int style)
{
    return renderSocialGlyphForScale(index, size, fill, style, mainScreenScale());
}

QImage renderSocialGlyphForScale(unsigned index, double size, const QColor &fill, int style, double screenScale)
{
    const double pixels = screenScale == 2.0 ? 2.0 * size : size;
    const StyleLook look = lookOf(style);
    QImage canvas = transparentCanvas(static_cast<int>(std::ceil(std::max(pixels, 0.0))));
    const double blur = pixels / gridSize;
    const QPainterPath glyph = socialGlyphPath(index, QRectF(1.0, 1.0, pixels - 1.0, pixels - 1.0));
    if (glyph.isEmpty() || canvas.isNull())
        return canvas;

    fillWithShadow(canvas, glyph, fill, {look.shadowOffset, blur, Qt::white});
    drawInnerShadow(canvas, glyph, look.shadowOffset, blur);

    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    // A width of zero is the thinnest line the device can draw: one pixel.
    painter.strokePath(glyph, QPen(Qt::black, look.strokeWidth));
    return canvas;
}
