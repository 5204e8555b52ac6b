#pragma once

#include <QString>

namespace ui {

class ScrollingSegmentedControl;

// What a scrolling segmented control asks of the object that supplies its segments, and what it
// tells it.
class ScrollingSegmentedControlDelegate {
public:
    virtual ~ScrollingSegmentedControlDelegate() = default;

    virtual int numberOfSegments(ScrollingSegmentedControl &control) = 0;
    virtual QString titleForSegment(ScrollingSegmentedControl &control, int index) = 0;
    // The user picked the segment (a click, or the arrow keys).
    virtual void didSelectSegment(ScrollingSegmentedControl &control, int index) = 0;
};

} // namespace ui
