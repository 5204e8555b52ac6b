#pragma once

#include "ui/DelegatePointer.h"
#include "ui/ScrollingSegmentedControlDelegate.h"

#include <QColor>
#include <QScrollArea>

namespace ui {

class SegmentedControl;

// A row of segments too long for its frame, which scrolls sideways: with the wheel, the scroll
// bar, or the Left and Right keys, which also move the selection. The segments and their titles
// come from the delegate (reloadSegments asks again); a pick is reported to it. Selecting in code
// reports nothing and scrolls the segment into view.
class ScrollingSegmentedControl : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int segmentWidth = 96;

    explicit ScrollingSegmentedControl(QWidget *parent = nullptr);
    ~ScrollingSegmentedControl() override;

    ScrollingSegmentedControlDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(ScrollingSegmentedControlDelegate *delegate);
    void reloadSegments();

    int numberOfSegments() const;
    QString titleForSegment(int index) const;
    int selectedSegmentIndex() const;
    void setSelectedSegmentIndex(int index);

    void setTintColor(const QColor &color);
    QColor tintColor() const;

    // The segments themselves, for whoever needs to press them.
    SegmentedControl *segments() const { return segments_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void picked(int index);
    void scrollToSelection();
    void fitSegments();

    DelegatePointer<ScrollingSegmentedControlDelegate> delegate_;
    SegmentedControl *segments_;
};

} // namespace ui
