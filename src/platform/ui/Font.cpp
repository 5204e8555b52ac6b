/*
 * Makes fonts from the names and point sizes screens use. Every font goes through makeFont, which
 * first registers the fallback families and then sets the family, a rounded pixel size, the weight
 * and italic. Font::named splits a PostScript-style name at its first dash into family and face,
 * and reads the weight and slant from the face.
 */
#include "ui/Font.h"

#include <QStringList>

namespace ui {

namespace {

const QString systemFamily = QStringLiteral("Helvetica Neue");

void registerSubstitutes()
{
    // The initialiser runs once per process, on the first font made, even when threads race; the
    // plain Helvetica family gets the same fallbacks.
    static const bool registered = [] {
        const QStringList substitutes{QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"),
                                      QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")};
        QFont::insertSubstitutions(systemFamily, substitutes);
        QFont::insertSubstitutions(QStringLiteral("Helvetica"), substitutes);
        return true;
    }();
    Q_UNUSED(registered);
}

QFont makeFont(const QString &family, qreal size, QFont::Weight weight, bool italic = false)
{
    registerSubstitutes();
    QFont font(family);
    // The size is rounded and at least 1: 12.6 gives 13 and 0.3 gives 1, and Font::size later
    // reads back the rounded value.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

// "HelveticaNeue" -> "Helvetica Neue": the PostScript names run the words together.
QString familyFromPostScript(const QString &name)
{
    if (name == QLatin1String("HelveticaNeue"))
        return systemFamily;
    return name;
}

} // namespace

QFont Font::systemFont(qreal size)
{
    return makeFont(systemFamily, size, QFont::Normal);
}

QFont Font::boldSystemFont(qreal size)
{
    return makeFont(systemFamily, size, QFont::Bold);
}

QFont Font::named(const QString &name, qreal size)
{
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    const QString family = familyFromPostScript(dash < 0 ? name : name.left(dash));
    const QString face = dash < 0 ? QString() : name.mid(dash + 1);
    QFont::Weight weight = QFont::Normal;
    // Example: "HelveticaNeue-BoldItalic" gives family "Helvetica Neue", face "BoldItalic", Bold
    // weight and italic; a name without a dash keeps Normal weight and no italic.
    if (face.startsWith(QLatin1String("Bold")))
        weight = QFont::Bold;
    else if (face.startsWith(QLatin1String("Medium")))
        weight = QFont::Medium;
    else if (face.startsWith(QLatin1String("UltraLight")))
        weight = QFont::ExtraLight;
    else if (face.startsWith(QLatin1String("Light")))
        weight = QFont::Light;
    else if (face.startsWith(QLatin1String("Thin")))
        weight = QFont::Thin;
    return makeFont(family, size, weight, face.endsWith(QLatin1String("Italic")));
}

qreal Font::size(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

} // namespace ui
