/*
 * Parses skin property lists into flat text dictionaries, turns hexadecimal colour texts into
 * QColor values and follows alias chains between keys. SkinManager reads a file through
 * parsePropertyList, resolves a key with resolvedValue and, for colours, converts the result with
 * colorFromText.
 */
#include "services/SkinParser.h"

#include <QByteArray>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>

namespace services {

namespace {

bool isAsciiHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Only called on texts already checked to be ASCII hexadecimal digits.
int component(const QString &hex, qsizetype position, qsizetype digits)
{
    const int value = hex.mid(position, digits).toInt(nullptr, 16);
    // A single digit is repeated by multiplying it by 17: "f" is 15 and gives 255, and "8" gives
    // 136.
    return digits == 1 ? value * 17 : value;
}

SkinDictionary readDictionary(QXmlStreamReader &reader)
{
    SkinDictionary dictionary;
    QString pendingKey;
    bool hasPendingKey = false;
    // readNextStartElement stops at the end tag of the dict, so elements nested deeper are never
    // read as entries of this level.
    while (reader.readNextStartElement()) {
        if (reader.name() == u"key") {
            pendingKey = reader.readElementText();
            hasPendingKey = true;
            continue;
        }
        // A key whose value is not a string is dropped together with that value, and two keys in a
        // row keep only the second; a key given twice keeps its last value.
        if (hasPendingKey && reader.name() == u"string")
            dictionary.insert(pendingKey, reader.readElementText());
        else
            reader.skipCurrentElement();
        hasPendingKey = false;
    }
    return dictionary;
}

} // namespace

std::optional<SkinDictionary> SkinParser::parsePropertyList(const QByteArray &document)
{
    QXmlStreamReader reader(document);
    if (!reader.readNextStartElement() || reader.name() != u"plist")
        return std::nullopt;
    if (!reader.readNextStartElement() || reader.name() != u"dict")
        return std::nullopt;
    SkinDictionary dictionary = readDictionary(reader);
    // A dictionary followed by broken markup is still a broken file.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return std::nullopt;
    return dictionary;
}

QColor SkinParser::colorFromText(const QString &text)
{
    QString hex = text;
    hex.remove(QLatin1Char('#'));
    // An empty text passes this check, then fails in the switch on its size of zero.
    if (!std::all_of(hex.cbegin(), hex.cend(), isAsciiHexDigit))
        return {};
    switch (hex.size()) {
    case 3:
        return QColor(component(hex, 0, 1), component(hex, 1, 1), component(hex, 2, 1));
    case 4:
        // Alpha comes first: "8f00" gives alpha 136, red 255, green 0 and blue 0.
        return QColor(component(hex, 1, 1), component(hex, 2, 1), component(hex, 3, 1), component(hex, 0, 1));
    case 6:
        return QColor(component(hex, 0, 2), component(hex, 2, 2), component(hex, 4, 2));
    case 8:
        return QColor(component(hex, 2, 2), component(hex, 4, 2), component(hex, 6, 2), component(hex, 0, 2));
    default:
        return {};
    }
}

std::optional<QString> SkinParser::resolvedValue(const SkinDictionary &dictionary, const QString &key)
{
    auto entry = dictionary.constFind(key);
    if (entry == dictionary.cend())
        return std::nullopt;
    // The starting key counts as visited, so both "a"="a" and the pair "a"="b", "b"="a" give
    // nothing.
    QSet<QString> visited{key};
    QString value = *entry;
    // For example, "button"="accent" with "accent"="#f00" resolves to "#f00", the first value that
    // is not itself a key.
    while ((entry = dictionary.constFind(value)) != dictionary.cend()) {
        if (visited.contains(value))
            return std::nullopt;
        visited.insert(value);
        value = *entry;
    }
    return value;
}

} // namespace services
