#pragma once

#include "ui/NavigationController.h"

// The navigation controller that the side menu shows its destinations in.
class FrostedNavigationController : public ui::NavigationController {
    Q_OBJECT
public:
    // A root given by raw pointer is borrowed; one given as unique_ptr belongs to the controller.
    explicit FrostedNavigationController(ui::ViewController *root, QObject *parent = nullptr);
    explicit FrostedNavigationController(std::unique_ptr<ui::ViewController> root, QObject *parent = nullptr);

    void viewDidAppear(bool animated) override;
    // Puts the keyboard away and opens the side menu.
    void showMenu();
};
