#pragma once

#include <QColor>

namespace ui {

// The defaults of every tab bar that has no colours of its own: what the platform calls the tab
// bar's appearance. Invalid colours mean the stock look.
struct TabBarAppearance {
    QColor barTintColor;
    QColor tintColor;
};

} // namespace ui
