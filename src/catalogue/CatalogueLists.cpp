/*
 * Stores a catalogue answer as one text list per key plus a parallel list of presence flags. Each
 * append adds one entry to every key's lists, so all of them keep count_ entries. textOf turns
 * each JSON value into the text that is stored.
 */
#include "catalogue/CatalogueLists.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

#include <cmath>

CatalogueLists::CatalogueLists(QStringList keys) : keys_(std::move(keys))
{
    for (const QString &key : keys_) {
        // Every key that is read gets its lists up front. An unread key finds nothing in the
        // hashes, so it gets an empty list, an empty text and false.
        values_.insert(key, {});
        present_.insert(key, {});
    }
}

QStringList CatalogueLists::list(const QString &key) const
{
    return values_.value(key);
}

QString CatalogueLists::value(const QString &key, int row) const
{
    return values_.value(key).value(row);
}

bool CatalogueLists::contains(const QString &key, int row) const
{
    // A row out of range also reads as false.
    return present_.value(key).value(row, false);
}

void CatalogueLists::append(const QJsonObject &result)
{
    for (const QString &key : keys_) {
        const auto found = result.constFind(key);
        const bool present = found != result.constEnd();
        values_[key].append(present ? textOf(*found) : QString());
        present_[key].append(present);
    }
    ++count_;
}

QString CatalogueLists::textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        // Ids arrive as whole numbers; they must read as all their digits, never in exponent form.
        const QVariant number = value.toVariant();
        // An integer that the JSON value kept as an integer prints with all its digits.
        if (number.typeId() == QMetaType::LongLong)
            return QString::number(number.toLongLong());
        const double real = value.toDouble();
        // 9.0e15 stays below 2^53, so a whole double converts to qint64 exactly: 1.5e10 gives
        // "15000000000", while 2.5 falls to 'g' with 15 digits and gives "2.5".
        if (std::isfinite(real) && std::floor(real) == real && std::fabs(real) < 9.0e15)
            return QString::number(static_cast<qint64>(real));
        return QString::number(real, 'g', 15);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        // Null, arrays and objects all become an empty text.
        return {};
    }
}
