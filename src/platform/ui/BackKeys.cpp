#include "ui/BackKeys.h"

#include "ui/DialogOverlay.h"
#include "ui/KeyboardFocus.h"
#include "ui/NavigationController.h"
#include "ui/SideMenuContainer.h"
#include "ui/ViewController.h"

#include <QApplication>
#include <QKeyEvent>

namespace ui::backKeys {

namespace {

// The child whose view shows; where several show, the one that holds the focus, else the last.
ViewController *shownChild(const ViewController &screen)
{
    ViewController *shown = nullptr;
    for (ViewController *child : screen.childViewControllers()) {
        if (!child->isViewLoaded() || !child->view()->isVisible())
            continue;
        if (keyboardFocus::isInside(QApplication::focusWidget(), *child->view()))
            return child;
        shown = child;
    }
    return shown;
}

// What the back keys act on: the navigation controllers on the way from the root to the screen in
// front, outermost first, and the innermost presented screen on that way, if any.
struct WayBack {
    QList<NavigationController *> navigations;
    ViewController *presented = nullptr;
};

// Empty when what is in front (the side menu) has no way back.
WayBack wayBackInFront(ViewController &root)
{
    WayBack found;
    for (ViewController *screen = &root; screen;) {
        if (ViewController *presented = screen->presentedViewController()) {
            // A presented screen covers the whole window: what lay under it is out of reach.
            found = {{}, presented};
            screen = presented;
            continue;
        }
        if (const auto *container = qobject_cast<SideMenuContainer *>(screen); container && container->isMenuVisible())
            return {};
        if (auto *navigation = qobject_cast<NavigationController *>(screen))
            found.navigations.append(navigation);
        screen = shownChild(*screen);
    }
    return found;
}

} // namespace

bool isBackKeyLeftOver(const QKeyEvent &event)
{
    if (event.modifiers() & ~Qt::KeypadModifier)
        return false;
    if (event.key() == Qt::Key_Escape)
        return true;
    const QWidget *focus = QApplication::focusWidget();
    return event.key() == Qt::Key_Backspace && !(focus && keyboardFocus::isTextField(*focus));
}

QList<QKeySequence> backShortcuts()
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Back);
    for (const QKeySequence &wanted : {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
        if (!keys.contains(wanted))
            keys.append(wanted);
    }
    return keys;
}

bool pressBackButtonInFront(ViewController &root, const QWidget &window)
{
    if (DialogOverlay::isShowingIn(window))
        return false;
    const WayBack way = wayBackInFront(root);
    for (auto navigation = way.navigations.crbegin(); navigation != way.navigations.crend(); ++navigation) {
        if ((*navigation)->pressBackButton())
            return true;
    }
    return way.presented && way.presented->backKeyPressed();
}

} // namespace ui::backKeys
