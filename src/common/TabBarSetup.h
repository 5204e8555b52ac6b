#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace services {
class SkinManager;
}
namespace ui {
class NavigationController;
class TabBarController;
class ViewController;
} // namespace ui

// One tab: the screen as the root of a navigation controller of its own, whose tab item carries
// the title and, when one is named, the image.
std::unique_ptr<ui::NavigationController> makeNavigationTab(std::unique_ptr<ui::ViewController> screen,
                                                            const QString &title, const QString &imageName = {});

// What both tab screens do when they load: a tab bar controller with these tabs, the first one
// selected, filling the owner's view as its child. Under "Dark" the tab bars take the skin's
// navigationBar colour as bar tint and its mainSegment colour as tint.
std::unique_ptr<ui::TabBarController> embedTabBar(const services::SkinManager &skins, ui::ViewController &owner,
                                                  std::vector<std::unique_ptr<ui::ViewController>> tabs);
