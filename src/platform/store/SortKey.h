#pragma once

#include "store/AttributeDescription.h"

#include <QVariant>

#include <string>
#include <variant>
#include <vector>

namespace store {

class SqliteStatement;

// One sort value as the database orders it: missing first, integers by value, text by its UTF-8
// bytes (the code point order SQLite's default collation uses). Text is held in a std::string,
// whose short-string buffer spares most list rows an allocation.
using SortValue = std::variant<std::monostate, qint64, std::string>;
using SortKey = std::vector<SortValue>;

SortValue sortValueFrom(const QVariant &value, AttributeType type);
SortValue sortValueFromColumn(const SqliteStatement &row, int column, AttributeType type);
int compareSortValues(const SortValue &a, const SortValue &b);
// Compares two keys of ascending.size() values each; `ascending` gives each position's direction.
int compareSortKeys(const SortValue *a, const SortValue *b, const std::vector<bool> &ascending);

} // namespace store
