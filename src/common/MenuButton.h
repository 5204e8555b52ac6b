#pragma once

namespace ui {
class ViewController;
}

// The menu button every top-level screen carries: a 20 by 20 point button showing "iconSlide", as
// the left item of the screen's navigation item, whose tap opens the side menu that holds the screen.
void installMenuButton(ui::ViewController &screen);
// Opens the side menu of the nearest side-menu container among the screen's ancestors.
void showMenu(const ui::ViewController &screen);
