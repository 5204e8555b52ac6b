/*
 * Reads typed values out of one JSON object from a backend answer. Numbers and numeric text are
 * converted into one another, so an id or count reads the same whichever form the server stored it
 * in. wholeNumber decides which doubles count as exact integers.
 */
#include "services/BackendObject.h"

#include <QJsonValue>

#include <cmath>

namespace services {

namespace {
// Beyond 2^53 a JSON number no longer holds every whole number exactly.
constexpr double largestExactInteger = 9007199254740992.0;

// Rejects NaN, infinities, fractions and magnitudes above 2^53. For example, 42.0 gives 42, while
// 42.5 and 1e300 give nothing.
std::optional<qint64> wholeNumber(double value)
{
    if (!std::isfinite(value) || std::trunc(value) != value || std::fabs(value) > largestExactInteger)
        return std::nullopt;
    return static_cast<qint64>(value);
}
} // namespace

BackendObject::BackendObject(QJsonObject values)
    : values_(std::move(values))
{
}

QVariant BackendObject::objectForKey(const QString &key) const
{
    // Checking contains first gives a missing key an invalid QVariant, whatever value() would
    // return for it.
    return values_.contains(key) ? values_.value(key).toVariant() : QVariant();
}

std::optional<QString> BackendObject::stringForKey(const QString &key) const
{
    const QJsonValue value = values_.value(key);
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        if (const std::optional<qint64> whole = wholeNumber(value.toDouble()))
            return QString::number(*whole);
        // A fraction keeps 17 significant digits so it reads back as the same double: 0.1 becomes
        // "0.10000000000000001".
        return QString::number(value.toDouble(), 'g', 17);
    }
    return std::nullopt;
}

std::optional<qint64> BackendObject::integerForKey(const QString &key) const
{
    const QJsonValue value = values_.value(key);
    if (value.isDouble())
        return wholeNumber(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        // Surrounding white space is allowed, but the rest must be a whole integer. " 42 " gives
        // 42, while "4.2" or "42abc" gives nothing.
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

} // namespace services
