#pragma once

namespace ui {

class SideMenuContainer;
class ViewController;

// Told each time the side menu is about to show, before its blurred background is made, so the
// delegate can still change the blur tint.
class SideMenuContainerDelegate {
public:
    virtual ~SideMenuContainerDelegate() = default;
    virtual void willShowMenuViewController(SideMenuContainer &container, ViewController *menuViewController) = 0;
};

} // namespace ui
