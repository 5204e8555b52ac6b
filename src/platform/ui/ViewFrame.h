#pragma once

class QWidget;

namespace ui {

// Frame accessors by edge, in points of the parent's coordinates; each setter keeps the rest of
// the frame as it is.
namespace viewFrame {

int top(const QWidget &view);
int bottom(const QWidget &view); // top + height
int width(const QWidget &view);
int height(const QWidget &view);
void setTop(QWidget &view, int top);
// Moves the view so that its bottom edge lies at `bottom`; the height stays.
void setBottom(QWidget &view, int bottom);
void setWidth(QWidget &view, int width);
void setHeight(QWidget &view, int height);

} // namespace viewFrame

} // namespace ui
