#include "ImageData.h"

#include <QBuffer>
#include <QImageWriter>

namespace graphics {

QImage ImageData::decode(const QByteArray &bytes)
{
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
    if (!writer.write(image))
        return {};
    return bytes;
}

QImage ImageData::scaledToFit(const QImage &image, int maxSide)
{
    if (image.isNull() || maxSide < 1 || (image.width() <= maxSide && image.height() <= maxSide))
        return image;
    return image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace graphics
