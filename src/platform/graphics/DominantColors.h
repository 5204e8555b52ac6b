#pragma once

#include <QColor>
#include <QList>

class QImage;

namespace graphics {

// The colours that cover most of an image, most frequent first. Colours too close to one already
// chosen are passed over, so the answer holds distinct colours; when the image yields fewer than
// asked, the list is filled up with white, and no image at all gives only white. The same image
// always gives the same colours.
class DominantColors {
public:
    static QList<QColor> fromImage(const QImage &image, int count);
};

} // namespace graphics
