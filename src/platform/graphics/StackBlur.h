#pragma once

#include <QImage>

namespace graphics {

// The classic stack blur: a close, fast approximation of a Gaussian blur whose cost does not grow
// with the radius. Works on premultiplied pixels so transparent edges do not bleed dark; an opaque
// image comes back opaque (RGB32). A null image or a radius below 1 gives the image back unchanged.
QImage stackBlur(const QImage &image, int radius);

} // namespace graphics
