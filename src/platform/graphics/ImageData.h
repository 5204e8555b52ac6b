#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>

namespace graphics {

// Encoding and decoding of image bytes. Decoding never trusts the bytes: anything that is not a
// readable image gives a null image.
class ImageData {
public:
    static QImage decode(const QByteArray &bytes);
    // How hard PNG encoding squeezes: Fast costs a tenth of the time for a slightly larger file.
    enum class PngEffort { Default, Fast };

    // PNG bytes of the image; empty for a null image.
    static QByteArray png(const QImage &image, PngEffort effort = PngEffort::Default);
    // JPEG bytes of the image at a quality from 0 to 100; empty for a null image.
    static QByteArray jpeg(const QImage &image, int quality);
    // The image drawn into a new, transparent image of the given size in points, at the screen's
    // pixel ratio (the answer's device pixel ratio).
    static QImage imageWithImage(const QImage &image, const QSizeF &size);
    // The image scaled down, smoothly and keeping its aspect ratio, so that neither side exceeds
    // maxSide; smaller images come back unchanged.
    static QImage scaledToFit(const QImage &image, int maxSide);
};

} // namespace graphics
