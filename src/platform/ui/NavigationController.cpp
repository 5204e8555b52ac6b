/*
 * Keeps a stack of screens as this controller's children, with the last child as the top screen
 * shown under the navigation bar. Pushes and pops change the children; syncBar then gives the bar
 * one navigation item per screen, bottom to top, and showTop shows the new top once the view
 * exists. Screens handed over as unique_ptr are adopted only once they really are on the stack,
 * and childRemoved deletes owned screens after they leave.
 */
#include "ui/NavigationController.h"

#include "ui/ContainerView.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/Window.h"


namespace ui {

NavigationController::NavigationController(QObject *parent)
    : ContainerController(parent)
    , bar_(new NavigationBar)
{
    // Connecting this makes the bar leave popping to the controller, so a back tap removes the
    // screen itself, animated, not just the bar's top item.
    connect(bar_, &NavigationBar::backRequested, this, [this] { popViewController(true); });
    connect(bar_, &NavigationBar::barHeightChanged, this, [this] { layoutChildren(); });
}

NavigationController::NavigationController(ViewController *root, QObject *parent)
    : NavigationController(parent)
{
    initWithRootViewController(root);
}

NavigationController::NavigationController(std::unique_ptr<ViewController> root, QObject *parent)
    : NavigationController(parent)
{
    initWithRootViewController(std::move(root));
}

NavigationController::~NavigationController()
{
    // The bar has no parent until loadView gives it the container, so it is deleted explicitly
    // here.
    delete bar_;
    // The base hands the remaining screens back; nothing must be re-shown while it does.
    forgetShownChild();
}

void NavigationController::initWithRootViewController(ViewController *root)
{
    // Every screen but root leaves; if root is already on the stack it stays in place rather than
    // being pushed again, and a null root leaves the stack empty.
    const QList<ViewController *> stack = viewControllers();
    for (ViewController *screen : stack) {
        if (screen != root)
            screen->removeFromParentViewController();
    }
    if (root && root->parentViewController() != this)
        pushViewController(root, false);
}

void NavigationController::initWithRootViewController(std::unique_ptr<ViewController> root)
{
    ViewController *screen = root.get();
    initWithRootViewController(screen);
    // Ownership is taken only when the screen ended up on the stack; otherwise the unique_ptr
    // still deletes it on return.
    if (screen && screen->parentViewController() == this) {
        adoptOwned(screen);
        root.release();
    }
}

void NavigationController::pushViewController(ViewController *screen, bool animated)
{
    // Null, this controller itself, or a screen already on this stack are all ignored.
    if (!screen || screen == this || screen->parentViewController() == this)
        return;
    // Read before the push, so showTop can move from the old top to the new one.
    ViewController *previous = topViewController();
    addChildViewController(screen);
    showTop(previous, animated);
}

void NavigationController::pushViewController(std::unique_ptr<ViewController> screen, bool animated)
{
    ViewController *pushed = screen.get();
    pushViewController(pushed, animated);
    if (pushed && pushed->parentViewController() == this) {
        adoptOwned(pushed);
        screen.release();
    }
}

ViewController *NavigationController::popViewController(bool animated)
{
    const QList<ViewController *> stack = viewControllers();
    // The root is never popped: with zero or one screen this answers null and changes nothing.
    if (stack.size() < 2)
        return nullptr;
    ViewController *top = stack.last();
    // The flag is set only for the duration of the removal, which is when childRemoved reads it to
    // choose an animated or plain transition.
    animatedRemoval_ = animated;
    top->removeFromParentViewController();
    animatedRemoval_ = false;
    return top;
}

QList<ViewController *> NavigationController::popToRootViewController(bool animated)
{
    QList<ViewController *> stack = viewControllers();
    if (stack.size() < 2)
        return {};
    // For [A, B, C, D], B and C leave silently, D is popped with the animation, and [B, C, D] is
    // answered.
    stack.removeFirst();
    // The screens between root and top were never on show: they leave without callbacks.
    for (qsizetype index = 0; index + 1 < stack.size(); ++index)
        stack.at(index)->removeFromParentViewController();
    popViewController(animated);
    return stack;
}

QList<ViewController *> NavigationController::viewControllers() const
{
    return childViewControllers();
}

ViewController *NavigationController::topViewController() const
{
    const QList<ViewController *> stack = viewControllers();
    return stack.isEmpty() ? nullptr : stack.last();
}

NavigationBar *NavigationController::navigationBar() const
{
    return bar_;
}

bool NavigationController::isNavigationBarHidden() const
{
    return barHidden_;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    // The bar is hidden or shown at once; only the layout is redone.
    Q_UNUSED(animated);
    barHidden_ = hidden;
    layoutChildren();
}

QRect NavigationController::contentRect() const
{
    const ContainerView *container = containerView();
    // Before there is a container the main screen's bounds stand in; e.g. 320 by 480 with a
    // 44-point bar gives (0, 44, 320, 436), and the height never goes below 0.
    const QSize size = container ? container->size() : Window::mainScreenBounds().size();
    const int top = barHidden_ ? 0 : bar_->barHeight();
    return QRect(0, top, size.width(), qMax(0, size.height() - top));
}

bool NavigationController::pressBackButton()
{
    // Each test short-circuits, so the bar is only asked when it is both unhidden and visible.
    return !barHidden_ && bar_->isVisible() && bar_->pressBackButton();
}

void NavigationController::loadView()
{
    ContainerView *container = loadContainerView();
    bar_->setParent(container);
    // No previous screen: the top appears without a transition from anything.
    showTop(nullptr, false);
}

void NavigationController::childRemoved(ViewController *child)
{
    // Only when the shown screen left must another be shown; the removed child is the one
    // transitioned from.
    if (child == shownChild())
        showTop(child, animatedRemoval_);
    else
        syncBar();
    // Deletion comes last, after showTop has used the child as the previous screen.
    deleteIfOwned(child);
}

void NavigationController::showTop(ViewController *previous, bool animated)
{
    ViewController *top = topViewController();
    // The bar's items are synced even when nothing can be shown yet.
    syncBar();
    if (!containerView() || top == shownChild())
        return;
    // Whether this controller has appeared decides the child's appearance state.
    showChild(top, appearanceState() == AppearanceState::Appeared, animated, previous);
}

void NavigationController::layoutChildren()
{
    const ContainerView *container = containerView();
    if (!container)
        return;
    bar_->setVisible(!barHidden_);
    bar_->setGeometry(0, 0, container->width(), bar_->barHeight());
    // Raised so the bar stays above the child views placed in the same container.
    bar_->raise();
    if (ViewController *shown = shownChild(); shown && shown->isViewLoaded())
        shown->view()->setGeometry(contentRect());
}

void NavigationController::syncBar()
{
    QList<NavigationItem *> items;
    // Items go in stack order, so the bar's top item is the top screen's.
    for (ViewController *screen : viewControllers())
        items.append(screen->navigationItem());
    bar_->setItems(items);
}

} // namespace ui
