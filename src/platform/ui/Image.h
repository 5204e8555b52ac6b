#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

class QByteArray;

namespace ui {

// An image as screens use it: pixels, the scale they were made for (1, or 2 for "@2x" artwork)
// and, for images loaded from the resources, the name they were asked for, so that what a
// control shows can be checked by name.
class Image {
public:
    Image() = default;
    // The image's device pixel ratio is its scale.
    explicit Image(const QImage &image, const QString &name = {});

    // A resource image by name, with or without ".png": ":/<name>.png" and ":/images/<name>.png",
    // and their "@2x" variants (scale 2); the variant that suits the screen's pixel ratio is
    // preferred. A name with no resource gives a null image that still remembers the name.
    static Image named(const QString &name);
    // Decoded image bytes at scale 1; null for bytes that are no image.
    static Image fromData(const QByteArray &bytes);

    bool isNull() const;
    QString name() const;
    qreal scale() const;
    // In points: pixels divided by the scale.
    QSizeF size() const;
    const QImage &image() const;

private:
    QImage image_;
    QString name_;
};

} // namespace ui
