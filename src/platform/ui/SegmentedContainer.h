#pragma once

#include "ui/ContainerController.h"
#include "ui/SegmentedControl.h"

#include <QList>
#include <QPointer>

namespace ui {

// Shows one of its child screens at a time, switched by a segmented control that is the title view
// of its navigation item (so the navigation bar above shows it). The children are borrowed; a
// segment's title starts as its child's title.
class SegmentedContainer : public ContainerController {
    Q_OBJECT

public:
    explicit SegmentedContainer(QObject *parent = nullptr);
    ~SegmentedContainer() override;

    void setViewControllers(const QList<ViewController *> &children);
    QList<ViewController *> viewControllers() const;
    // -1 while there are no children.
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    ViewController *selectedViewController() const;

    SegmentedControl *segmentedControl() const;

protected:
    void loadView() override;
    void childRemoved(ViewController *child) override;

private:
    void show(int index);

    QList<QPointer<ViewController>> children_;
    int selected_ = -1;
    QPointer<SegmentedControl> control_;
};

} // namespace ui
