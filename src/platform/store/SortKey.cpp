/*
 * Builds sort values from in-memory values or from result columns and compares them in the
 * database's order. Both builders map by the same AttributeType, so a key built in memory and one
 * read from a row compare alike.
 */
#include "store/SortKey.h"

#include "store/SqliteStatement.h"

namespace store {

SortValue sortValueFrom(const QVariant &value, AttributeType type)
{
    if (!value.isValid() || value.isNull())
        return std::monostate();
    if (type == AttributeType::Integer)
        return qint64(value.toLongLong());
    // Every type other than Integer is compared as its text in UTF-8.
    return value.toString().toStdString();
}

SortValue sortValueFromColumn(const SqliteStatement &row, int column, AttributeType type)
{
    if (row.isNull(column))
        return std::monostate();
    if (type == AttributeType::Integer)
        return row.int64(column);
    return row.utf8String(column);
}

int compareSortValues(const SortValue &a, const SortValue &b)
{
    // Different alternatives order by variant index: missing (0), then integer (1), then text (2).
    if (a.index() != b.index())
        return a.index() < b.index() ? -1 : 1;
    if (const auto *x = std::get_if<qint64>(&a)) {
        const qint64 y = std::get<qint64>(b);
        return *x < y ? -1 : (*x > y ? 1 : 0);
    }
    if (const auto *x = std::get_if<std::string>(&a)) {
        const int c = x->compare(std::get<std::string>(b)); // byte order, as memcmp
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return 0;
}

// The first differing position decides, and a descending position flips its sign. For example, (A,
// 5) against (A, 7) with directions {true, false} gives -1 at position 1, flipped to 1.
int compareSortKeys(const SortValue *a, const SortValue *b, const std::vector<bool> &ascending)
{
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        const int c = compareSortValues(a[i], b[i]);
        if (c != 0)
            return ascending[i] ? c : -c;
    }
    return 0;
}

} // namespace store
