/*
 * Reads or writes one edge or extent of a widget's geometry at a time; each setter copies the
 * current geometry, changes one value and sets the whole rectangle back.
 */
#include "ui/ViewFrame.h"

#include <QWidget>

namespace ui::viewFrame {

int top(const QWidget &view)
{
    return view.geometry().top();
}

int bottom(const QWidget &view)
{
    // Computed as top plus height rather than QRect::bottom, which is one pixel less.
    return view.geometry().top() + view.geometry().height();
}

int width(const QWidget &view)
{
    return view.geometry().width();
}

int height(const QWidget &view)
{
    return view.geometry().height();
}

void setTop(QWidget &view, int top)
{
    QRect frame = view.geometry();
    frame.moveTop(top);
    view.setGeometry(frame);
}

void setBottom(QWidget &view, int bottom)
{
    setTop(view, bottom - view.geometry().height());
}

void setWidth(QWidget &view, int width)
{
    QRect frame = view.geometry();
    frame.setWidth(width);
    view.setGeometry(frame);
}

void setHeight(QWidget &view, int height)
{
    QRect frame = view.geometry();
    frame.setHeight(height);
    view.setGeometry(frame);
}

} // namespace ui::viewFrame
