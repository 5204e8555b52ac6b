#pragma once

#include "ui/BarStyle.h"
#include "ui/TextAttributes.h"

#include <QColor>

#include <optional>

namespace ui {

// The defaults every navigation bar takes when it is created: what the platform calls the
// navigation bar's appearance. Changing it leaves the bars that exist alone. Invalid colours and
// absent values mean "the bar's own default".
struct NavigationBarAppearance {
    QColor barTintColor;
    QColor tintColor;
    TextAttributes titleTextAttributes;
    std::optional<BarStyle> barStyle;
    std::optional<bool> translucent;
};

} // namespace ui
