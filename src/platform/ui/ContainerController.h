#pragma once

#include "ui/ViewController.h"

#include <QList>
#include <QPointer>

#include <functional>

namespace ui {

class ContainerView;

// What every screen that shows other screens does alike: it hosts its children's views in one
// container view, passes the appearance callbacks on when it shows one child in place of another,
// deletes the children it was given to own once they leave, and keeps a list of children of which
// one is selected.
class ContainerController : public ViewController {
    Q_OBJECT

public:
    explicit ContainerController(QObject *parent = nullptr);
    ~ContainerController() override;

protected:
    // How one child takes the place of another in a host view.
    struct ChildSwap {
        ViewController *leaving = nullptr;
        // Whether the appearance callbacks run (the container is on screen).
        bool onScreen = false;
        bool animated = false;
        // Whether the entering child's view goes into the host now.
        bool hostEntering = true;
        // Runs once the leaving view is handed back and the slot names the entering child.
        std::function<void()> reparent;
    };

    // Builds the container's view, the size of the main screen, and makes it the screen's view;
    // after every resize it lays out the children.
    ContainerView *loadContainerView(bool whiteBackground = true);
    ContainerView *containerView() const;
    // Places the children in the container view; the default fills it with the shown child.
    virtual void layoutChildren();
    // Appearing or appeared.
    bool isOnScreen() const;

    // The child whose view the container view shows now.
    ViewController *shownChild() const { return shown_; }
    // Shows `entering` in place of the shown child (or of `leaving` where none is shown).
    void showChild(ViewController *entering, bool onScreen, bool animated, ViewController *leaving = nullptr);
    // A child that leaves while it is shown takes its view back out of the container view.
    void releaseShownChild(ViewController *child);
    void forgetShownChild() { shown_ = nullptr; }
    // The appearance callbacks, the leaving view handed back and the entering one hosted and laid out.
    void swapChild(ContainerView *host, QPointer<ViewController> &slot, ViewController *entering,
                   const ChildSwap &swap);

    // A child handed over as unique_ptr: the container deletes it once it leaves.
    void adoptOwned(ViewController *child);
    void disown(ViewController *child);
    void deleteIfOwned(ViewController *child);

    // The list of children of which one is selected (tabs, segments). Replacing the list takes
    // the children that are not in the new one away; `added` runs for each child added.
    static QList<ViewController *> living(const QList<QPointer<ViewController>> &children);
    void replaceSelectable(QList<QPointer<ViewController>> &list, const QList<ViewController *> &children,
                           const std::function<void(ViewController *)> &added = {});
    // The selection once the child at `removed` has gone from a list that now holds `remaining`.
    static int selectionAfterRemoval(int selected, int removed, qsizetype remaining);

private:
    QPointer<ContainerView> container_;
    QPointer<ViewController> shown_;
    QList<QPointer<ViewController>> owned_;
};

} // namespace ui
