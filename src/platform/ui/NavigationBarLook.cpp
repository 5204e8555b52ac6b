/*
 * Copies a navigation bar's style, translucency, tints and title attributes, plus the
 * application's status bar style, into a value and writes them back later through the bar's
 * setters.
 */
#include "ui/NavigationBarLook.h"

#include "ui/NavigationBar.h"

namespace ui {

NavigationBarLook NavigationBarLook::of(const NavigationBar &bar)
{
    NavigationBarLook look;
    look.barStyle = bar.barStyle();
    look.translucent = bar.isTranslucent();
    look.barTintColor = bar.barTintColor();
    look.tintColor = bar.tintColor();
    look.titleTextAttributes = bar.titleTextAttributes();
    // With no application the status bar style keeps its default, so it still compares equal to
    // another look taken without one.
    if (const Application *application = Application::shared())
        look.statusBarStyle = application->statusBarStyle();
    return look;
}

void NavigationBarLook::applyTo(NavigationBar &bar) const
{
    bar.setBarStyle(barStyle);
    bar.setTranslucent(translucent);
    bar.setBarTintColor(barTintColor);
    bar.setTintColor(tintColor);
    bar.setTitleTextAttributes(titleTextAttributes);
    if (Application *application = Application::shared())
        application->setStatusBarStyle(statusBarStyle);
}

} // namespace ui
