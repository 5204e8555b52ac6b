#pragma once

#include "ui/ViewController.h"

#include <memory>

class DownloadQueue;

namespace ui {
class NavigationController;
class TabBarController;
} // namespace ui

// The pad delegate's tab shell: the home, search, downloads and the four library lists as tabs,
// each in a navigation controller of its own.
class iPadTabController : public ui::ViewController {
    Q_OBJECT
public:
    // Its download list and song search show and fill the queue.
    explicit iPadTabController(DownloadQueue &downloads, QObject *parent = nullptr);
    ~iPadTabController() override;

    ui::TabBarController *tabBarControllers() const;
    // The genre list is built in its own navigation controller but is not among the tabs.
    ui::NavigationController *genreNavigation() const;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    std::unique_ptr<ui::TabBarController> tabBarController_;
    std::unique_ptr<ui::NavigationController> genreNavigation_;
    DownloadQueue &downloads_;
};
