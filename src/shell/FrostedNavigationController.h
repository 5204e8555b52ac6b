#pragma once

#include "ui/NavigationController.h"

namespace services {
class SkinManager;
}

// The navigation controller that the side menu shows its destinations in.
class FrostedNavigationController : public ui::NavigationController {
    Q_OBJECT
public:
    // A root given by raw pointer is borrowed; one given as unique_ptr belongs to the controller.
    // The skin manager outlives the controller.
    FrostedNavigationController(ui::ViewController *root, const services::SkinManager &skins,
                                QObject *parent = nullptr);
    FrostedNavigationController(std::unique_ptr<ui::ViewController> root, const services::SkinManager &skins,
                                QObject *parent = nullptr);

    void viewDidAppear(bool animated) override;
    // Puts the keyboard away and opens the side menu.
    void showMenu();

private:
    const services::SkinManager &skins_;
};
