/*
 * Keeps a list of borrowed child screens in step with the segments of a segmented control, which
 * is set as the navigation item's title view, and shows the selected child in the container view.
 * A tap on the control comes back through valueChanged to setSelectedIndex. That records the
 * index, mirrors it on the control and swaps the shown child. When another container takes a child
 * away, its segment is dropped and the selection is worked out again.
 */
#include "ui/SegmentedContainer.h"

#include "ui/ContainerView.h"
#include "ui/NavigationItem.h"
#include "ui/SegmentedControl.h"

namespace ui {

namespace {

constexpr int controlWidth = 200;

} // namespace

SegmentedContainer::SegmentedContainer(QObject *parent)
    : ContainerController(parent), control_(new SegmentedControl)
{
    control_->resize(controlWidth, SegmentedControl::standardHeight);
    navigationItem()->setTitleView(control_);
    connect(control_, &SegmentedControl::valueChanged, this, &SegmentedContainer::setSelectedIndex);
}

SegmentedContainer::~SegmentedContainer() = default;

SegmentedControl *SegmentedContainer::segmentedControl() const
{
    return control_;
}

QList<ViewController *> SegmentedContainer::viewControllers() const
{
    return living(children_);
}

ViewController *SegmentedContainer::selectedViewController() const
{
    return selected_ >= 0 && selected_ < children_.size() ? children_[selected_].data() : nullptr;
}

void SegmentedContainer::setViewControllers(const QList<ViewController *> &children)
{
    // The shown child is let go before the list changes, so no screen from the old list stays in
    // view.
    show(-1);
    control_->removeAllSegments();
    replaceSelectable(children_, children, [this](ViewController *child) {
        control_->insertSegment(child->title(), control_->numberOfSegments());
    });
    // Reset so that setSelectedIndex treats the first child of the new list as a new selection and
    // updates the control.
    selected_ = -1;
    setSelectedIndex(children_.isEmpty() ? -1 : 0);
}

void SegmentedContainer::setSelectedIndex(int index)
{
    // An index equal to the current one still goes through when the shown child is not the
    // selected one.
    if (index < -1 || index >= children_.size() || (index == selected_ && shownChild() == selectedViewController()))
        return;
    selected_ = index;
    control_->setSelectedSegmentIndex(index);
    show(index);
}

void SegmentedContainer::show(int index)
{
    // Without a loaded container view there is nothing to swap, so the shown child is only
    // forgotten; loadView shows the selection later.
    if (!containerView()) {
        forgetShownChild();
        return;
    }
    ViewController *next = index >= 0 && index < children_.size() ? children_[index].data() : nullptr;
    if (next != shownChild())
        showChild(next, isOnScreen(), false);
}

void SegmentedContainer::loadView()
{
    loadContainerView();
    show(selected_);
}

void SegmentedContainer::childRemoved(ViewController *child)
{
    releaseShownChild(child);
    const qsizetype index = children_.indexOf(child);
    if (index < 0)
        return;
    // A child taken away by another container takes its segment with it.
    children_.removeAt(index);
    // The surviving titles are read back from the control, so a title changed there is kept: with
    // segments A, B and C and index 1 removed, the control becomes A and C.
    const int removed = static_cast<int>(index);
    QStringList titles;
    for (int segment = 0; segment < control_->numberOfSegments(); ++segment)
        if (segment != removed)
            titles << control_->titleForSegment(segment);
    control_->removeAllSegments();
    for (const QString &title : titles)
        control_->insertSegment(title, control_->numberOfSegments());
    selected_ = selectionAfterRemoval(selected_, removed, children_.size());
    control_->setSelectedSegmentIndex(selected_);
    show(selected_);
}

} // namespace ui
