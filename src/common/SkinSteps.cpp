/*
 * Dresses a navigation bar in the skin in force. Both applySkinSteps overloads end in applyToBar,
 * the screen one passing its navigation controller's bar or null. applyToBar then runs the chosen
 * steps in fixed order.
 */
#include "common/SkinSteps.h"

#include "services/SkinManager.h"
#include "ui/Application.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TextAttributes.h"

namespace skin {
bool isCurrent(const services::SkinManager &skins, const char *name)
{
    return skins.currentSkinName() == QLatin1String(name);
}
} // namespace skin

void setLightStatusBar()
{
    // Without a shared application the status bar is left alone.
    if (ui::Application *application = ui::Application::shared())
        application->setStatusBarStyle(ui::Application::StatusBarStyle::LightContent);
}

namespace {

void applyToBar(const services::SkinManager &skins, ui::NavigationBar *bar, SkinSteps steps)
{
    // The skin is read once, so every step sees the same answer.
    const bool dark = skin::isCurrent(skins, skin::dark);
    // Under any skin other than Dark, the bar style and translucency are left untouched.
    if (steps.testFlag(SkinStep::BarStyle) && dark && bar) {
        bar->setBarStyle(ui::BarStyle::Black);
        bar->setTranslucent(true);
    }
    // The status bar step needs no bar, so it still runs for a screen outside a navigation
    // controller.
    if (steps.testFlag(SkinStep::StatusBar) && dark)
        setLightStatusBar();
    if (steps.testFlag(SkinStep::BarTint) && bar)
        bar->setBarTintColor(skins.colorForKey(QStringLiteral("navigationBar")));
    // Every title attribute other than the foreground colour is left at its default.
    if (steps.testFlag(SkinStep::TitleColor) && bar) {
        ui::TextAttributes attributes;
        attributes.foregroundColor = skins.colorForKey(QStringLiteral("navigationText"));
        bar->setTitleTextAttributes(attributes);
    }
}

} // namespace

void applySkinSteps(const services::SkinManager &skins, const ui::ViewController &screen, SkinSteps steps)
{
    ui::NavigationController *navigation = screen.navigationController();
    applyToBar(skins, navigation ? navigation->navigationBar() : nullptr, steps);
}

void applySkinSteps(const services::SkinManager &skins, ui::NavigationBar &bar, SkinSteps steps)
{
    applyToBar(skins, &bar, steps);
}
