#pragma once

#include <QString>

namespace foundation {

// A settings key that carries the type of the value kept under it, so that a flag cannot be read
// as text by mistake. The name is the literal key in the settings file.
template <typename Value>
struct SettingsKey {
    QString name;
};

} // namespace foundation
