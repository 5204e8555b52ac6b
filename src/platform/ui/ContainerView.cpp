/*
 * Holds hosted widgets as weak pointers, so one deleted elsewhere simply drops out. host parents
 * and shows a widget, release hides and unparents it, and the destructor releases every hosted
 * widget before Qt's deletion of children can reach them.
 */
#include "ui/ContainerView.h"

namespace ui {

ContainerView::ContainerView(QWidget *parent)
    : QWidget(parent)
{
}

ContainerView::~ContainerView()
{
    // What is handed back must not be laid out by an owner that may be half gone.
    disconnect(this, &ContainerView::resized, nullptr, nullptr);
    // A separate list is walked because release removes entries from hosted_ during the loop.
    const auto hosted = hostedWidgets();
    for (QWidget *widget : hosted)
        release(widget);
}

void ContainerView::host(QWidget *widget)
{
    if (!widget)
        return;
    // Dead entries are pruned here so they do not pile up across repeated hosting.
    prune();
    // Hosting the same widget twice keeps one entry.
    if (!isHosting(widget))
        hosted_.append(widget);
    if (widget->parentWidget() != this)
        widget->setParent(this);
    widget->show();
}

void ContainerView::release(QWidget *widget)
{
    if (!widget || !isHosting(widget))
        return;
    hosted_.removeIf([widget](const QPointer<QWidget> &entry) { return entry == widget; });
    // A hosted widget since moved under another parent is only forgotten, not hidden or
    // unparented.
    if (widget->parentWidget() == this) {
        widget->hide();
        widget->setParent(nullptr);
    }
}

bool ContainerView::isHosting(const QWidget *widget) const
{
    return widget && std::any_of(hosted_.begin(), hosted_.end(),
                                 [widget](const QPointer<QWidget> &entry) { return entry == widget; });
}

QList<QWidget *> ContainerView::hostedWidgets() const
{
    QList<QWidget *> widgets;
    for (const auto &entry : hosted_) {
        if (entry)
            widgets.append(entry);
    }
    return widgets;
}

void ContainerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

void ContainerView::prune()
{
    hosted_.removeIf([](const QPointer<QWidget> &entry) { return entry.isNull(); });
}

} // namespace ui
