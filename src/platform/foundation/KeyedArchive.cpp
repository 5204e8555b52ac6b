/*
 * Turns colours into a compact JSON envelope holding a format tag, a kind ("color" or "colors")
 * and a root value, and reads them back only when both tag and kind match. archive and unarchive
 * wrap and unwrap the envelope, while colorToJson and colorFromJson convert one colour to and from
 * four floating components. A list is read all or nothing.
 */
#include "foundation/KeyedArchive.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace foundation {

namespace {
const QString kFormat = QStringLiteral("melodrift.archive");
const QString kColor = QStringLiteral("color");
const QString kColors = QStringLiteral("colors");

QJsonArray colorToJson(const QColor &color)
{
    // Components are doubles from 0 to 1 in red, green, blue, alpha order, so opaque red is
    // written as [1,0,0,1].
    return {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
}

std::optional<QColor> colorFromJson(const QJsonValue &value)
{
    const QJsonArray components = value.toArray();
    // toArray on a value that is not an array gives an empty array, so such a value fails here.
    if (components.size() != 4)
        return std::nullopt;
    float rgba[4];
    for (int i = 0; i < 4; ++i) {
        const QJsonValue component = components.at(i);
        if (!component.isDouble())
            return std::nullopt;
        const double v = component.toDouble();
        // The test is negated so that any value it cannot place in range fails as well.
        if (!(v >= 0.0 && v <= 1.0))
            return std::nullopt;
        rgba[i] = static_cast<float>(v);
    }
    return QColor::fromRgbF(rgba[0], rgba[1], rgba[2], rgba[3]);
}

QByteArray archive(const QString &kind, const QJsonValue &root)
{
    const QJsonObject object{{QStringLiteral("format"), kFormat}, {QStringLiteral("kind"), kind},
                             {QStringLiteral("root"), root}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QJsonValue> unarchive(const QString &kind, const QByteArray &data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A single-colour archive read as a list, or the reverse, fails on kind, so neither reader
    // accepts the other's bytes.
    if (object.value(QStringLiteral("format")).toString() != kFormat
        || object.value(QStringLiteral("kind")).toString() != kind)
        return std::nullopt;
    // The root may be any JSON value; each caller checks its shape.
    return object.value(QStringLiteral("root"));
}
} // namespace

QByteArray KeyedArchive::archiveColor(const QColor &color)
{
    return archive(kColor, colorToJson(color));
}

std::optional<QColor> KeyedArchive::unarchiveColor(const QByteArray &data)
{
    const auto root = unarchive(kColor, data);
    if (!root)
        return std::nullopt;
    return colorFromJson(*root);
}

QByteArray KeyedArchive::archiveColors(const QList<QColor> &colors)
{
    QJsonArray list;
    for (const QColor &color : colors)
        list.append(colorToJson(color));
    return archive(kColors, list);
}

QList<QColor> KeyedArchive::unarchiveColors(const QByteArray &data)
{
    const auto root = unarchive(kColors, data);
    // An archived empty list also reads back as empty, which looks the same as a failure.
    if (!root || !root->isArray())
        return {};
    QList<QColor> colors;
    for (const QJsonValue &value : root->toArray()) {
        const auto color = colorFromJson(value);
        // One bad entry empties the whole result: [[1,0,0,1],[2,0,0,1]] gives no colours, not one.
        if (!color)
            return {};
        colors.append(*color);
    }
    return colors;
}

} // namespace foundation
