#pragma once

#include <QList>
#include <QStringList>

namespace services {
class SkinManager;
}
namespace ui {
class SegmentedContainer;
class ViewController;
} // namespace ui

// What both segmented top-level screens do when they load: take their two children, select the
// first, title the segments, dress the control in the skin and carry the menu button.
void setUpSegments(const services::SkinManager &skins, ui::SegmentedContainer &container,
                   const QList<ui::ViewController *> &children, const QStringList &titles);
