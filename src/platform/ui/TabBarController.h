#pragma once

#include "ui/ContainerController.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <vector>

namespace ui {

class TabBar;

// Shows one of its screens (usually navigation controllers) above a drawn tab bar; a tap on a tab
// shows its screen. A tab shows its screen's tab bar item; where that item lacks a title, image or
// badge and the screen is a navigation controller, its root screen's item (or title) fills in.
// Screens given by raw pointer are borrowed; screens given as unique_ptr belong to the controller.
// Ctrl+Page Down and Ctrl+Page Up show the next and the previous tab, wrapping around.
class TabBarController : public ContainerController {
    Q_OBJECT

public:
    explicit TabBarController(QObject *parent = nullptr);
    ~TabBarController() override;

    void setViewControllers(const QList<ViewController *> &screens, bool animated = false);
    void setViewControllers(std::vector<std::unique_ptr<ViewController>> screens, bool animated = false);
    QList<ViewController *> viewControllers() const;

    // -1 while there are no screens.
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    ViewController *selectedViewController() const;

    // Exists from the start, so it can be styled before anything is shown.
    TabBar *tabBar() const;

protected:
    void loadView() override;
    void childRemoved(ViewController *child) override;
    void layoutChildren() override;

private:
    void show(int index);
    void refreshTabs();

    QList<QPointer<ViewController>> screens_;
    int selected_ = -1;
    QPointer<TabBar> tabBar_;
};

} // namespace ui
