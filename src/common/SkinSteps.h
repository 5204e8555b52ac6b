#pragma once

#include <QFlags>

namespace services {
class SkinManager;
}
namespace ui {
class NavigationBar;
class ViewController;
} // namespace ui

// The skin names, compared exactly.
namespace skin {
inline constexpr const char *dark = "Dark";
inline constexpr const char *iTunes = "iTunes";

// Whether the skin in force in this manager has this name.
bool isCurrent(const services::SkinManager &skins, const char *name);
} // namespace skin

// The ways a screen dresses its navigation controller's bar in the skin in force. A screen names
// the steps it takes; they always run in the order D, S, T, C.
enum class SkinStep {
    BarStyle = 0x1,  // D: under "Dark", a black translucent bar
    StatusBar = 0x2, // S: under "Dark", the light status bar
    BarTint = 0x4,   // T: the bar tint from the skin colour navigationBar
    TitleColor = 0x8 // C: the title colour from the skin colour navigationText
};
Q_DECLARE_FLAGS(SkinSteps, SkinStep)
Q_DECLARE_OPERATORS_FOR_FLAGS(SkinSteps)

// Applies the steps, in the skin in force in this manager, to the bar of the screen's navigation
// controller; steps on a bar do nothing while the screen is not inside one.
void applySkinSteps(const services::SkinManager &skins, const ui::ViewController &screen, SkinSteps steps);
// The same steps on a bar of the screen's own.
void applySkinSteps(const services::SkinManager &skins, ui::NavigationBar &bar, SkinSteps steps);
// The application's status bar in the light style, whatever the skin.
void setLightStatusBar();
