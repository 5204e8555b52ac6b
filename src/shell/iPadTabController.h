#pragma once

#include "ui/ViewController.h"

#include <memory>

class AppServices;
namespace ui {
class NavigationController;
class TabBarController;
} // namespace ui

// The pad delegate's tab shell: the home, search, downloads and the four library lists as tabs,
// each in a navigation controller of its own.
class iPadTabController : public ui::ViewController {
    Q_OBJECT
public:
    explicit iPadTabController(AppServices &services, QObject *parent = nullptr);
    ~iPadTabController() override;

    ui::TabBarController *tabBarControllers() const;
    // The genre list is built in its own navigation controller but is not among the tabs.
    ui::NavigationController *genreNavigation() const;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    AppServices &services_;
    std::unique_ptr<ui::TabBarController> tabBarController_;
    std::unique_ptr<ui::NavigationController> genreNavigation_;
};
