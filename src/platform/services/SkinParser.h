#pragma once

#include <QColor>
#include <QHash>
#include <QString>

#include <optional>

class QByteArray;

namespace services {

using SkinDictionary = QHash<QString, QString>;

// The pieces of the skin file format: the property list itself, colour texts and values that name
// other keys of the same skin.
class SkinParser {
public:
    // Reads an XML property list whose root is a dictionary of text keys to text values. Entries of
    // any other kind are skipped; a document that is not such a property list gives nothing.
    static std::optional<SkinDictionary> parsePropertyList(const QByteArray &document);

    // Hexadecimal RGB, ARGB, RRGGBB or AARRGGBB, alpha first; "#" anywhere is ignored, either letter
    // case is accepted, a one-digit component counts twice. An invalid colour for anything else.
    static QColor colorFromText(const QString &text);

    // The value of the key with every alias followed: while a value is itself a key of the
    // dictionary, that key's value stands for it. Nothing for a missing key or an alias cycle.
    static std::optional<QString> resolvedValue(const SkinDictionary &dictionary, const QString &key);
};

} // namespace services
