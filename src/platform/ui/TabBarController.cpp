/*
 * Shows one of several screens above a TabBar and keeps the bar's tabs in step with them.
 * setViewControllers stores the screens and watches their tab and navigation items, so refreshTabs
 * rebuilds the tabs when one changes. The selection moves through setSelectedIndex, called from
 * the bar's tabTapped, the Ctrl+Page shortcuts or code, and show() swaps the visible child once a
 * container view exists. loadView puts the bar into that view, and layoutChildren keeps it at the
 * bottom with the shown screen above it.
 */
#include "ui/TabBarController.h"

#include "ui/ContainerView.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TabBar.h"
#include "ui/TabBarItem.h"

#include <QShortcut>

namespace ui {

namespace {

// Returns the first candidate that isEmpty does not reject, or a default-constructed Value when
// every candidate is empty.
template <typename Value, typename Empty>
Value firstOf(std::initializer_list<Value> candidates, Empty isEmpty)
{
    for (const Value &candidate : candidates)
        if (!isEmpty(candidate))
            return candidate;
    return {};
}

// A navigation controller's tab falls back to its first screen. The title tries the screen's item,
// the screen, the root's item and then the root; the image and badge try only the two items.
TabBar::Tab tabFor(ViewController *screen)
{
    TabBarItem *own = TabBarItem::of(screen);
    auto *navigation = qobject_cast<NavigationController *>(screen);
    ViewController *root = navigation ? navigation->viewControllers().value(0) : nullptr;
    TabBarItem *rootItem = root ? TabBarItem::of(root) : nullptr;
    const auto emptyText = [](const QString &text) { return text.isEmpty(); };
    TabBar::Tab tab;
    tab.title = firstOf<QString>({own->title(), screen->title(), rootItem ? rootItem->title() : QString(),
                                  root ? root->title() : QString()},
                                 emptyText);
    tab.image = firstOf<QImage>({own->image().image(), rootItem ? rootItem->image().image() : QImage()},
                                [](const QImage &image) { return image.isNull(); });
    tab.badgeValue = firstOf<QString>({own->badgeValue(), rootItem ? rootItem->badgeValue() : QString()}, emptyText);
    return tab;
}

} // namespace

// The bar is created without a parent and deleted by the destructor; loadView later puts it into
// the container view.
TabBarController::TabBarController(QObject *parent) : ContainerController(parent), tabBar_(new TabBar)
{
    connect(tabBar_, &TabBar::tabTapped, this, &TabBarController::setSelectedIndex);
}

TabBarController::~TabBarController()
{
    delete tabBar_;
}

TabBar *TabBarController::tabBar() const
{
    return tabBar_;
}

QList<ViewController *> TabBarController::viewControllers() const
{
    return living(screens_);
}

ViewController *TabBarController::selectedViewController() const
{
    return selected_ >= 0 && selected_ < screens_.size() ? screens_[selected_].data() : nullptr;
}

void TabBarController::setViewControllers(const QList<ViewController *> &screens, bool)
{
    // Takes the current screen off before the list changes.
    show(-1);
    // Whatever a tab shows may change later: its items, and the titles its screens are given.
    const auto watch = [this](ViewController *watched) {
        // With UniqueConnection, setting the same screens again does not connect refreshTabs a
        // second time.
        connect(TabBarItem::of(watched), &TabBarItem::changed, this, &TabBarController::refreshTabs,
                Qt::UniqueConnection);
        connect(watched->navigationItem(), &NavigationItem::changed, this, &TabBarController::refreshTabs,
                Qt::UniqueConnection);
    };
    replaceSelectable(screens_, screens, [&watch](ViewController *screen) {
        watch(screen);
        // For a navigation controller with a top screen, the first screen is watched too, because
        // tabFor reads its item and title.
        if (auto *navigation = qobject_cast<NavigationController *>(screen); navigation && navigation->topViewController())
            watch(navigation->viewControllers().first());
    });
    selected_ = -1;
    refreshTabs();
    // Selects the first screen, or none when the list is empty.
    setSelectedIndex(screens_.isEmpty() ? -1 : 0);
}

void TabBarController::setViewControllers(std::vector<std::unique_ptr<ViewController>> screens, bool animated)
{
    QList<ViewController *> borrowed;
    for (auto &screen : screens) {
        if (!screen)
            continue;
        // Null entries are skipped. A screen is passed to adoptOwned before its unique_ptr lets
        // go, and then goes through the pointer overload.
        adoptOwned(screen.get());
        borrowed.append(screen.release());
    }
    setViewControllers(borrowed, animated);
}

void TabBarController::setSelectedIndex(int index)
{
    // -1 is allowed and means no selection; any other index out of range is ignored.
    if (index < -1 || index >= screens_.size())
        return;
    selected_ = index;
    tabBar_->setSelectedIndex(index);
    show(index);
}

void TabBarController::refreshTabs()
{
    QList<TabBar::Tab> tabs;
    for (ViewController *screen : viewControllers())
        tabs.append(tabFor(screen));
    tabBar_->setTabs(tabs);
}

void TabBarController::show(int index)
{
    // Before the view loads there is nothing to show into; loadView calls show(selected_) once it
    // exists.
    if (!containerView()) {
        forgetShownChild();
        return;
    }
    ViewController *next = index >= 0 && index < screens_.size() ? screens_[index].data() : nullptr;
    // Only a change of screen is shown, so choosing the tab already shown does nothing.
    if (next != shownChild())
        showChild(next, isOnScreen(), false);
}

void TabBarController::loadView()
{
    ContainerView *container = loadContainerView();
    tabBar_->setParent(container);
    tabBar_->show();
    // The keyboard's way from tab to tab, as a browser's: Ctrl+Page Down and Ctrl+Page Up.
    for (const auto &[keys, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        auto *shortcut = new QShortcut(keys, container);
        // The shortcuts fire only while focus is inside the container view.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] {
            const int count = int(screens_.size());
            // Wraps at both ends. With 3 screens, Ctrl+Page Up from 0 gives (0 − 1 + 3) % 3 = 2.
            // With no selection, counting starts from 0, so Ctrl+Page Down gives 1.
            if (count > 0)
                setSelectedIndex(((selected_ < 0 ? 0 : selected_) + step + count) % count);
        });
    }
    show(selected_);
    layoutChildren();
}

void TabBarController::layoutChildren()
{
    ContainerView *container = containerView();
    if (!container)
        return;
    const int barTop = container->height() - TabBar::standardHeight;
    tabBar_->setGeometry(0, barTop, container->width(), TabBar::standardHeight);
    // Raised so that the bar stays above the shown screen's view.
    tabBar_->raise();
    // The shown screen fills the space above the bar; its height is 0 when the container is
    // shorter than the bar.
    if (ViewController *shown = shownChild(); shown && shown->isViewLoaded())
        shown->view()->setGeometry(0, 0, container->width(), std::max(0, barTop));
}

void TabBarController::childRemoved(ViewController *child)
{
    releaseShownChild(child);
    // A screen taken away by another container takes its tab with it.
    if (const qsizetype index = screens_.indexOf(child); index >= 0) {
        screens_.removeAt(index);
        refreshTabs();
        // The tabs are rebuilt before the selection moves; the bar and the shown screen then
        // follow the new selected_.
        selected_ = selectionAfterRemoval(selected_, static_cast<int>(index), screens_.size());
        tabBar_->setSelectedIndex(selected_);
        show(selected_);
    }
    deleteIfOwned(child);
}

} // namespace ui
