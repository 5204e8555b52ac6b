/*
 * Checks values against an attribute type and converts them, then compares converted values. An
 * invalid or null variant counts as missing and is accepted for every type.
 */
#include "store/ValueTypes.h"

namespace store {

std::optional<QVariant> normalizedValue(const QVariant &value, AttributeType type)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const int typeId = value.typeId();
    switch (type) {
    case AttributeType::Text:
        if (typeId != QMetaType::QString)
            return std::nullopt;
        return value;
    case AttributeType::Data:
        if (typeId != QMetaType::QByteArray)
            return std::nullopt;
        return value;
    case AttributeType::Integer: {
        // Text and bytes are refused even when they would parse as a number, so the string "12" is
        // not taken as the integer 12.
        if (typeId == QMetaType::QString || typeId == QMetaType::QByteArray)
            return std::nullopt;
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return QVariant(qint64(number));
    }
    }
    // Reached only for an AttributeType value outside the three handled cases.
    return std::nullopt;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool aMissing = !a.isValid() || a.isNull();
    const bool bMissing = !b.isValid() || b.isNull();
    if (aMissing || bMissing)
        return aMissing == bMissing;
    // Mixed types are compared in the first form that matches: text first, then bytes, then
    // integer.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return a.toLongLong() == b.toLongLong();
}

} // namespace store
