#pragma once

#include "store/AttributeDescription.h"

#include <QByteArray>
#include <QVariant>

#include <variant>
#include <vector>

namespace store {

class SqliteStatement;

// One sort value as the database orders it: missing first, integers by value, text by its UTF-8
// bytes (the code point order SQLite's default collation uses).
using SortValue = std::variant<std::monostate, qint64, QByteArray>;
using SortKey = std::vector<SortValue>;

SortValue sortValueFrom(const QVariant &value, AttributeType type);
SortValue sortValueFromColumn(const SqliteStatement &row, int column, AttributeType type);
int compareSortValues(const SortValue &a, const SortValue &b);
// Compares two keys of the same shape; `ascending` gives each position's direction.
int compareSortKeys(const SortKey &a, const SortKey &b, const std::vector<bool> &ascending);

} // namespace store
