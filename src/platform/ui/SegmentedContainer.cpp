#include "ui/SegmentedContainer.h"

#include "ui/ContainerView.h"
#include "ui/NavigationItem.h"
#include "ui/SegmentedControl.h"
#include "ui/Window.h"

#include <QPalette>

namespace ui {

namespace {

constexpr int controlWidth = 200;

} // namespace

SegmentedContainer::SegmentedContainer(QObject *parent)
    : ViewController(parent), control_(new SegmentedControl)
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

bool SegmentedContainer::isOnScreen() const
{
    return appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
}

QList<ViewController *> SegmentedContainer::viewControllers() const
{
    QList<ViewController *> screens;
    for (const auto &child : children_)
        if (child)
            screens.append(child);
    return screens;
}

ViewController *SegmentedContainer::selectedViewController() const
{
    return selected_ >= 0 && selected_ < children_.size() ? children_[selected_].data() : nullptr;
}

void SegmentedContainer::setViewControllers(const QList<ViewController *> &children)
{
    show(-1);
    const QList<ViewController *> previous = viewControllers();
    children_.clear();
    for (ViewController *old : previous)
        if (!children.contains(old))
            old->removeFromParentViewController();
    control_->removeAllSegments();
    for (ViewController *child : children) {
        if (!child || children_.contains(child))
            continue;
        addChildViewController(child);
        control_->insertSegment(child->title(), control_->numberOfSegments());
        children_.append(child);
    }
    selected_ = -1;
    setSelectedIndex(children_.isEmpty() ? -1 : 0);
}

void SegmentedContainer::setSelectedIndex(int index)
{
    if (index < -1 || index >= children_.size() || (index == selected_ && shown_ == selectedViewController()))
        return;
    selected_ = index;
    control_->setSelectedSegmentIndex(index);
    show(index);
}

void SegmentedContainer::show(int index)
{
    ViewController *next = index >= 0 && index < children_.size() ? children_[index].data() : nullptr;
    ViewController *leaving = shown_;
    if (next == leaving || !container_) {
        if (!container_)
            shown_ = nullptr;
        return;
    }
    swapShownChild(*container_, shown_, leaving, next, isOnScreen(), false, [this] { layoutSelected(); });
}

void SegmentedContainer::loadView()
{
    auto *container = new ContainerView;
    container->setAutoFillBackground(true);
    QPalette palette = container->palette();
    palette.setColor(QPalette::Window, Qt::white);
    container->setPalette(palette);
    container->resize(Window::mainScreenBounds().size());
    container->setLayoutHandler([this] { layoutSelected(); });
    container_ = container;
    setView(container);
    show(selected_);
}

void SegmentedContainer::layoutSelected()
{
    if (container_ && shown_ && shown_->isViewLoaded())
        shown_->view()->setGeometry(container_->rect());
}

void SegmentedContainer::childRemoved(ViewController *child)
{
    const qsizetype index = children_.indexOf(child);
    if (child == shown_) {
        if (container_ && child->isViewLoaded())
            container_->release(child->view());
        shown_ = nullptr;
    }
    if (index < 0)
        return;
    // A child taken away by another container takes its segment with it.
    children_.removeAt(index);
    const int removed = static_cast<int>(index);
    QStringList titles;
    for (int segment = 0; segment < control_->numberOfSegments(); ++segment)
        if (segment != removed)
            titles << control_->titleForSegment(segment);
    control_->removeAllSegments();
    for (const QString &title : titles)
        control_->insertSegment(title, control_->numberOfSegments());
    if (selected_ > removed || selected_ >= children_.size())
        --selected_;
    if (selected_ < 0 && !children_.isEmpty())
        selected_ = 0;
    control_->setSelectedSegmentIndex(selected_);
    show(selected_);
}

} // namespace ui
