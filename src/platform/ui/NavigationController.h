#pragma once

#include "ui/ContainerController.h"

#include <QList>
#include <QPointer>
#include <QRect>

#include <memory>

namespace ui {

class NavigationBar;

// A stack of screens under a navigation bar. Screens given by raw pointer are borrowed: popping
// them or deleting the controller leaves them alive, with their views handed back. Screens given
// as unique_ptr belong to the controller and are deleted once they leave the stack (do not hand
// such a screen on to another container).
class NavigationController : public ContainerController {
    Q_OBJECT
public:
    explicit NavigationController(QObject *parent = nullptr);
    explicit NavigationController(ViewController *root, QObject *parent = nullptr);
    explicit NavigationController(std::unique_ptr<ViewController> root, QObject *parent = nullptr);
    ~NavigationController() override;

    // Makes the screen the only one on the stack.
    void initWithRootViewController(ViewController *root);
    void initWithRootViewController(std::unique_ptr<ViewController> root);

    // A screen already on the stack is not pushed again.
    void pushViewController(ViewController *screen, bool animated);
    void pushViewController(std::unique_ptr<ViewController> screen, bool animated);
    // Answers the screen taken off, or null when only the root is left.
    ViewController *popViewController(bool animated);
    QList<ViewController *> popToRootViewController(bool animated);

    QList<ViewController *> viewControllers() const;
    ViewController *topViewController() const;

    // The bar exists from the start, so screens can style it before anything is shown.
    NavigationBar *navigationBar() const;
    bool isNavigationBarHidden() const;
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // Where the top screen's view goes, in the controller's view.
    QRect contentRect() const;
    // Presses the bar's back button, as the keyboard's ways back do (see BackKeys.h); answers false,
    // doing nothing, when the bar is hidden or shows no back button.
    bool pressBackButton();

protected:
    void loadView() override;
    void childRemoved(ViewController *child) override;
    void layoutChildren() override;

private:
    void showTop(ViewController *previous, bool animated);
    void syncBar();

    QPointer<NavigationBar> bar_;
    bool barHidden_ = false;
    bool animatedRemoval_ = false;
};

} // namespace ui
