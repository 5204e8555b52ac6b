#pragma once

#include <QString>
#include <QtGlobal>

#include <compare>
#include <cstddef>
#include <functional>

namespace store {

// Names one object of the store: its entity (by position in the model) and its row. An object
// inserted into a context has a temporary id until the context saves it; from then on the id stays
// the same for the life of the store.
class ObjectId {
public:
    // Rows handed out before a save lie above every row the database gives out.
    static constexpr qint64 kTemporaryBase = qint64(1) << 62;

    constexpr ObjectId() = default;
    constexpr ObjectId(int entityIndex, qint64 rowId) : entity_(entityIndex), row_(rowId) {}

    constexpr bool isNull() const { return entity_ < 0; }
    constexpr bool isTemporary() const { return row_ >= kTemporaryBase; }
    constexpr int entityIndex() const { return entity_; }
    constexpr qint64 rowId() const { return row_; }

    QString toString() const { return QStringLiteral("%1/%2").arg(entity_).arg(row_); }

    constexpr auto operator<=>(const ObjectId &) const = default;

private:
    int entity_ = -1;
    qint64 row_ = 0;
};

} // namespace store

template <>
struct std::hash<store::ObjectId> {
    std::size_t operator()(const store::ObjectId &id) const noexcept
    {
        // Unsigned, so that the large rows of temporary ids wrap instead of overflowing.
        const quint64 row = static_cast<quint64>(id.rowId());
        const quint64 entity = static_cast<quint32>(id.entityIndex());
        return std::hash<quint64>()(row * 31u + entity);
    }
};
