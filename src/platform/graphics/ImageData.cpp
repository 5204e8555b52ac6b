/*
 * Wraps Qt's image input and output. It decodes bytes, encodes PNG and JPEG into an in-memory
 * QBuffer, redraws an image onto a new transparent canvas at the application's pixel ratio, and
 * scales large images down.
 */
#include "ImageData.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QImageWriter>

namespace graphics {

QImage ImageData::decode(const QByteArray &bytes)
{
    // Empty bytes give a null image without asking any decoder.
    if (bytes.isEmpty())
        return {};
    return QImage::fromData(bytes);
}

QByteArray ImageData::png(const QImage &image, PngEffort effort)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (effort == PngEffort::Fast)
        writer.setQuality(80); // Qt maps PNG quality to the zlib level: 80 gives level 1
    // A failed encode gives an empty array, never partial bytes.
    if (!writer.write(image))
        return {};
    return bytes;
}

QByteArray ImageData::jpeg(const QImage &image, int quality)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", quality))
        return {};
    return bytes;
}

QImage ImageData::imageWithImage(const QImage &image, const QSizeF &size)
{
    // Without a QGuiApplication the ratio is 1.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // For example, 40×30 points at ratio 2 give 80×60 pixels; a size rounding to no pixels gives a
    // null image.
    const QSize pixels = (size * ratio).toSize();
    if (pixels.isEmpty())
        return {};
    QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    // A null source still gives a transparent canvas of the asked size.
    if (!image.isNull()) {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), image);
    }
    drawn.setDevicePixelRatio(ratio);
    return drawn;
}

QImage ImageData::scaledToFit(const QImage &image, int maxSide)
{
    // A maxSide below 1 returns the image unchanged.
    if (image.isNull() || maxSide < 1 || (image.width() <= maxSide && image.height() <= maxSide))
        return image;
    return image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace graphics
