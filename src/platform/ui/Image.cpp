#include "ui/Image.h"

#include "graphics/ImageData.h"

#include <QByteArray>
#include <QGuiApplication>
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
    const QString base = baseName(name);
    const bool preferDouble = qGuiApp && qGuiApp->devicePixelRatio() >= 1.5;
    const QList<qreal> scales = preferDouble ? QList<qreal>{2, 1} : QList<qreal>{1, 2};
    for (const QString &folder : {QStringLiteral(":/"), QStringLiteral(":/images/")}) {
        for (qreal scale : scales) {
            const QString suffix = scale > 1 ? QStringLiteral("@2x.png") : QStringLiteral(".png");
            const QImage image = loadScaled(folder + base + suffix, scale);
            if (!image.isNull())
                return Image(image, name);
        }
    }
    return Image(QImage(), name);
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
    return image_.isNull() ? QSizeF() : QSizeF(image_.size()) / scale();
}

const QImage &Image::image() const
{
    return image_;
}

} // namespace ui
