#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace services {

// One object of a backend class as a query answered it: its values by key.
class BackendObject {
public:
    BackendObject() = default;
    explicit BackendObject(QJsonObject values);

    // An invalid QVariant for a key the object lacks.
    QVariant objectForKey(const QString &key) const;
    // Text as it is; a number as its decimal text (ids are stored either way); nothing else.
    std::optional<QString> stringForKey(const QString &key) const;
    // A whole number, or text holding one; nothing for anything else (fractions included).
    std::optional<qint64> integerForKey(const QString &key) const;

    const QJsonObject &values() const { return values_; }

private:
    QJsonObject values_;
};

} // namespace services
