#pragma once

#include <QString>

namespace store {

// Model names are plain identifiers (the model checks), so double quotes make them safe SQL names.
inline QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace store
