/*
 * Keeps weak pointers to the container view it built and to the shown child, and moves children's
 * views in and out of that view. swapChild runs the appearance callbacks around the view change:
 * both begins first, then the leaving view handed back, the slot updated, the reparent step, the
 * entering view hosted and laid out, then both ends. The container's resized signal re-runs
 * layoutChildren until the destructor cuts it. Owned children are held as weak pointers, so
 * deleteIfOwned deletes only one that still lives and is still listed.
 */
#include "ui/ContainerController.h"

#include "ui/ContainerView.h"
#include "ui/Window.h"

#include <QPalette>

namespace ui {

ContainerController::ContainerController(QObject *parent) : ViewController(parent) {}

ContainerController::~ContainerController()
{
    // The base deletes the view; the children it hands back must not be laid out by a half-gone container.
    if (container_)
        disconnect(container_, &ContainerView::resized, this, nullptr);
}

ContainerView *ContainerController::loadContainerView(bool whiteBackground)
{
    auto *container = new ContainerView;
    if (whiteBackground) {
        container->setAutoFillBackground(true);
        QPalette palette = container->palette();
        palette.setColor(QPalette::Window, Qt::white);
        container->setPalette(palette);
    }
    // The view starts at the main screen's size, so a layout before it is placed already fills a
    // screen-sized rect.
    container->resize(Window::mainScreenBounds().size());
    container_ = container;
    setView(container);
    // Every resize re-lays out the shown child; the destructor disconnects this first.
    connect(container, &ContainerView::resized, this, &ContainerController::layoutChildren);
    return container;
}

ContainerView *ContainerController::containerView() const
{
    return container_;
}

void ContainerController::layoutChildren()
{
    // isViewLoaded is checked before view(), so layout only touches a child whose view is already
    // loaded.
    if (container_ && shown_ && shown_->isViewLoaded())
        shown_->view()->setGeometry(container_->rect());
}

bool ContainerController::isOnScreen() const
{
    return appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
}

void ContainerController::showChild(ViewController *entering, bool onScreen, bool animated, ViewController *leaving)
{
    if (!container_)
        return;
    ChildSwap swap;
    // The shown child takes precedence over the caller's `leaving`, which only counts when nothing
    // is shown.
    swap.leaving = shown_ ? shown_.data() : leaving;
    swap.onScreen = onScreen;
    swap.animated = animated;
    // shown_ is passed as the slot, so swapChild points it at the entering child.
    swapChild(container_, shown_, entering, swap);
}

void ContainerController::releaseShownChild(ViewController *child)
{
    // Releasing a child that is not the shown one leaves the container and shown_ untouched.
    if (child != shown_)
        return;
    if (container_ && child->isViewLoaded())
        container_->release(child->view());
    shown_ = nullptr;
}

void ContainerController::swapChild(ContainerView *host, QPointer<ViewController> &slot, ViewController *entering,
                                    const ChildSwap &swap)
{
    ViewController *leaving = swap.leaving;
    // Both begin callbacks run before any view moves and both end callbacks after, so each child
    // sees the whole transition.
    if (swap.onScreen && leaving)
        leaving->beginAppearanceTransition(false, swap.animated);
    if (swap.onScreen && entering)
        entering->beginAppearanceTransition(true, swap.animated);
    // The leaving view goes out before the slot changes; reparent then runs with the slot already
    // naming the entering child.
    if (leaving && leaving->isViewLoaded() && host)
        host->release(leaving->view());
    slot = entering;
    if (swap.reparent)
        swap.reparent();
    if (entering) {
        // With hostEntering false the view is not hosted here, yet layoutChildren still runs.
        if (host && swap.hostEntering)
            host->host(entering->view());
        // Virtual, so a subclass's own layout runs at this point too.
        layoutChildren();
    }
    if (swap.onScreen && leaving)
        leaving->endAppearanceTransition();
    if (swap.onScreen && entering)
        entering->endAppearanceTransition();
}

void ContainerController::adoptOwned(ViewController *child)
{
    // Parented to this controller, the child is also deleted by Qt along with it if it never
    // leaves.
    child->setParent(this);
    owned_.append(child);
}

void ContainerController::disown(ViewController *child)
{
    owned_.removeAll(child);
}

void ContainerController::deleteIfOwned(ViewController *child)
{
    // Entries whose child was deleted elsewhere are pruned first, so a child is never deleted
    // twice.
    owned_.removeIf([](const QPointer<ViewController> &entry) { return entry.isNull(); });
    if (owned_.contains(child)) {
        owned_.removeAll(child);
        // deleteLater lets the child finish any call that is under way when it leaves.
        child->deleteLater();
    }
}

QList<ViewController *> ContainerController::living(const QList<QPointer<ViewController>> &children)
{
    QList<ViewController *> screens;
    // Entries whose object is gone are skipped, so the result holds only live pointers.
    for (const auto &child : children)
        if (child)
            screens.append(child);
    return screens;
}

void ContainerController::replaceSelectable(QList<QPointer<ViewController>> &list,
                                            const QList<ViewController *> &children,
                                            const std::function<void(ViewController *)> &added)
{
    // The living children are read before the list is cleared; each missing from the new list is
    // removed from this parent.
    const QList<ViewController *> previous = living(list);
    list.clear();
    for (ViewController *old : previous)
        if (!children.contains(old))
            old->removeFromParentViewController();
    // Null and repeated entries are skipped: [a, null, a, b] adds a, then b.
    for (ViewController *child : children) {
        if (!child || list.contains(child))
            continue;
        addChildViewController(child);
        if (added)
            added(child);
        list.append(child);
    }
}

int ContainerController::selectionAfterRemoval(int selected, int removed, qsizetype remaining)
{
    // A selection after the removed index shifts down (selected 3, removed 1, remaining 4 gives
    // 2); one at the removed index stays unless now past the end (selected 2, removed 2, remaining
    // 2 gives 1).
    if (selected > removed || selected >= remaining)
        --selected;
    // An empty list answers -1: selected 0, removed 0, remaining 0 gives -1.
    if (selected < 0 && remaining > 0)
        selected = 0;
    return selected;
}

} // namespace ui
