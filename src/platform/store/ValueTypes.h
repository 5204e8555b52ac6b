#pragma once

#include "store/AttributeDescription.h"

#include <QVariant>

#include <optional>

namespace store {

// A value in an attribute's own type: text as QString, integers as qint64, data as QByteArray, an
// invalid variant for a missing value. Nothing when the value does not fit the type.
std::optional<QVariant> normalizedValue(const QVariant &value, AttributeType type);
// Equality of two normalized values of one type; two missing values are equal.
bool sameValue(const QVariant &a, const QVariant &b);

} // namespace store
