#pragma once

#include "ui/ViewController.h"

#include <memory>

class AppServices;
class ArtistTableController;
namespace ui {
class NavigationController;
class TabBarController;
} // namespace ui

// The library screen: a tab bar of four lists of the local library (Artists, Albums, Songs,
// Files), each in a navigation controller of its own. The Artists list carries the menu button;
// the genre list is built but shown by no tab.
class LibraryTabBarController : public ui::ViewController {
    Q_OBJECT
public:
    explicit LibraryTabBarController(AppServices &services, QObject *parent = nullptr);
    ~LibraryTabBarController() override;

    ui::TabBarController *tabBarController() const { return tabBarController_.get(); }
    ArtistTableController *artistList() const { return artists_; }
    ui::NavigationController *genreNavigation() const { return genreNavigation_.get(); }
    // Opens the side menu that holds the screen.
    void showMenu();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    AppServices &services_;
    std::unique_ptr<ui::TabBarController> tabBarController_;
    std::unique_ptr<ui::NavigationController> genreNavigation_;
    ArtistTableController *artists_ = nullptr;
};
