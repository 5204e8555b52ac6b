#pragma once

#include "ui/Application.h"
#include "ui/BarStyle.h"
#include "ui/TextAttributes.h"

#include <QColor>

namespace ui {

class NavigationBar;

// What a screen that colours the bar itself changes of the bar and of the status bar, taken before
// it changes them, so that they can be given back when it goes.
struct NavigationBarLook {
    BarStyle barStyle = BarStyle::Default;
    bool translucent = true;
    QColor barTintColor;
    QColor tintColor;
    TextAttributes titleTextAttributes;
    Application::StatusBarStyle statusBarStyle = Application::StatusBarStyle::Default;

    static NavigationBarLook of(const NavigationBar &bar);
    // Gives the bar (and the application's status bar, when there is an application) this look.
    void applyTo(NavigationBar &bar) const;

    bool operator==(const NavigationBarLook &other) const = default;
};

} // namespace ui
