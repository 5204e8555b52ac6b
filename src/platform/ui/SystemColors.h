#pragma once

#include <QColor>

namespace ui {

// The platform's stock colours, where a control has not been given its own.
struct SystemColors {
    // The default tint of buttons, bar items and controls.
    static QColor tint() { return QColor(0, 122, 255); }
    static QColor defaultBar() { return QColor(247, 247, 247); }
    static QColor blackBar() { return QColor(18, 18, 18); }
    static QColor defaultBarHairline() { return QColor(178, 178, 178); }
    static QColor blackBarHairline() { return QColor(0, 0, 0); }
    static QColor switchOn() { return QColor(76, 217, 100); }
    static QColor switchTrack() { return QColor(229, 229, 229); }
};

} // namespace ui
