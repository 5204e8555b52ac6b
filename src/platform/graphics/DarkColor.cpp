#include "DarkColor.h"

namespace graphics {

bool isDarkColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * rgb.redF() + 0.7152 * rgb.greenF() + 0.0722 * rgb.blueF() < 0.5;
}

} // namespace graphics
