#pragma once

#include <QColor>

namespace graphics {

// A colour is dark when its luminance (0.2126 R + 0.7152 G + 0.0722 B, channels from 0 to 1) is
// below one half; screens put white text on dark colours and black text on the others.
bool isDarkColor(const QColor &color);

} // namespace graphics
