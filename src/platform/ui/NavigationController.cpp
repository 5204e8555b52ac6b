#include "ui/NavigationController.h"

#include "ui/ContainerView.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/Window.h"

#include <QPalette>
#include <QShortcut>

namespace ui {

NavigationController::NavigationController(QObject *parent)
    : ViewController(parent)
    , bar_(new NavigationBar)
{
    bar_->setBackHandler([this] { popViewController(true); });
    connect(bar_, &NavigationBar::barHeightChanged, this, [this] { layoutContent(); });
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
    delete bar_;
    // The base hands the remaining screens back; nothing must be re-shown while it does.
    shown_ = nullptr;
}

void NavigationController::initWithRootViewController(ViewController *root)
{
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
    if (screen && screen->parentViewController() == this) {
        adoptOwned(screen);
        root.release();
    }
}

void NavigationController::pushViewController(ViewController *screen, bool animated)
{
    if (!screen || screen == this || screen->parentViewController() == this)
        return;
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

void NavigationController::adoptOwned(ViewController *screen)
{
    screen->setParent(this);
    owned_.append(screen);
}

ViewController *NavigationController::popViewController(bool animated)
{
    const QList<ViewController *> stack = viewControllers();
    if (stack.size() < 2)
        return nullptr;
    ViewController *top = stack.last();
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
    Q_UNUSED(animated);
    barHidden_ = hidden;
    layoutContent();
}

QRect NavigationController::contentRect() const
{
    const QSize size = container_ ? container_->size() : Window::mainScreenBounds().size();
    const int top = barHidden_ ? 0 : bar_->barHeight();
    return QRect(0, top, size.width(), qMax(0, size.height() - top));
}

void NavigationController::loadView()
{
    auto *container = new ContainerView;
    container->setAutoFillBackground(true);
    QPalette palette = container->palette();
    palette.setColor(QPalette::Window, Qt::white);
    container->setPalette(palette);
    container->resize(Window::mainScreenBounds().size());
    container_ = container;
    setView(container);
    bar_->setParent(container);
    container->setLayoutHandler([this] { layoutContent(); });
    // The keyboard's way back (Alt+Left, or a Back key), as the bar's back button.
    auto *back = new QShortcut(QKeySequence::Back, container);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [this] {
        if (viewControllers().size() > 1)
            popViewController(true);
    });
    showTop(nullptr, false);
}

void NavigationController::childRemoved(ViewController *child)
{
    owned_.removeIf([](const QPointer<ViewController> &entry) { return entry.isNull(); });
    const bool owned = owned_.contains(child);
    owned_.removeAll(child);
    if (child == shown_)
        showTop(child, animatedRemoval_);
    else
        syncBar();
    if (owned)
        child->deleteLater();
}

void NavigationController::showTop(ViewController *previous, bool animated)
{
    ViewController *top = topViewController();
    syncBar();
    if (!container_ || top == shown_)
        return;
    const bool onScreen = appearanceState() == AppearanceState::Appeared;
    ViewController *leaving = shown_ ? shown_.data() : previous;
    swapShownChild(*container_, shown_, leaving, top, onScreen, animated, [this] { layoutContent(); });
}

void NavigationController::layoutContent()
{
    if (!container_)
        return;
    bar_->setVisible(!barHidden_);
    bar_->setGeometry(0, 0, container_->width(), bar_->barHeight());
    bar_->raise();
    if (shown_ && shown_->isViewLoaded())
        shown_->view()->setGeometry(contentRect());
}

void NavigationController::syncBar()
{
    QList<NavigationItem *> items;
    for (ViewController *screen : viewControllers())
        items.append(screen->navigationItem());
    bar_->setItems(items);
}

} // namespace ui
