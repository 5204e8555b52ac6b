#pragma once

#include <QString>

namespace store {

enum class AttributeType {
    Text,    // QString
    Integer, // qint64
    Data,    // QByteArray; loaded only when read, never by a fetch, a count or a list
};

struct AttributeDescription {
    QString name;
    AttributeType type = AttributeType::Text;
};

} // namespace store
