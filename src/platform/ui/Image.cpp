/*
 * Loads images from the application resources or from bytes. Image::named strips ".png", picks the
 * scale to prefer from the screen's pixel ratio and asks cachedResource, which searches the
 * resource folders and decodes once per name and preference. The result keeps the name it was
 * asked for. Sizes in points are the pixels divided by the device pixel ratio set at load.
 */
#include "ui/Image.h"

#include "graphics/ImageData.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QStringList>

namespace ui {

namespace {

QString baseName(const QString &name)
{
    return name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? name.chopped(4) : name;
}

QImage loadScaled(const QString &path, qreal scale)
{
    QImage image(path);
    if (!image.isNull())
        image.setDevicePixelRatio(scale);
    return image;
}

// Resource images never change: each is decoded once (a strip of covers asks for its placeholder
// once per cover). Any thread may ask.
QImage cachedResource(const QString &base, bool preferDouble)
{
    static QMutex mutex;
    static QHash<QString, QImage> decoded;
    // The preference is part of the key, so one name can be cached twice, once per preferred
    // scale. A miss is cached too, as a null image.
    const QString key = base + (preferDouble ? QStringLiteral("@2x") : QString());
    {
        const QMutexLocker lock(&mutex);
        const auto found = decoded.constFind(key);
        if (found != decoded.constEnd())
            return *found;
    }
    const QList<qreal> scales = preferDouble ? QList<qreal>{2, 1} : QList<qreal>{1, 2};
    QImage image;
    for (const QString &folder : {QStringLiteral(":/"), QStringLiteral(":/images/")}) {
        for (qreal scale : scales) {
            const QString suffix = scale > 1 ? QStringLiteral("@2x.png") : QStringLiteral(".png");
            image = loadScaled(folder + base + suffix, scale);
            if (!image.isNull())
                break;
        }
        if (!image.isNull())
            break;
    }
    const QMutexLocker lock(&mutex);
    decoded.insert(key, image);
    return image;
}

} // namespace

Image::Image(const QImage &image, const QString &name)
    : image_(image)
    , name_(name)
{
}

Image Image::named(const QString &name)
{
    if (name.isEmpty())
        return {};
    const bool preferDouble = qGuiApp && qGuiApp->devicePixelRatio() >= 1.5;
    return Image(cachedResource(baseName(name), preferDouble), name);
}

Image Image::fromData(const QByteArray &bytes)
{
    return Image(graphics::ImageData::decode(bytes));
}

bool Image::isNull() const
{
    return image_.isNull();
}

QString Image::name() const
{
    return name_;
}

qreal Image::scale() const
{
    return image_.isNull() ? 1.0 : image_.devicePixelRatio();
}

QSizeF Image::size() const
{
    // A 200×100 pixel image at scale 2 measures 100×50 points.
    return image_.isNull() ? QSizeF() : QSizeF(image_.size()) / scale();
}

const QImage &Image::image() const
{
    return image_;
}

} // namespace ui
