/*
 * Holds what a bar draws for one screen and emits changed whenever any of it changes, including
 * changes and deletion of the left and right bar button items it follows. Setters that are given
 * the value already held do nothing and emit nothing.
 */
#include "ui/NavigationItem.h"

#include "ui/BarButtonItem.h"

#include <QWidget>

namespace ui {

NavigationItem::NavigationItem(QObject *parent)
    : QObject(parent)
{
}

NavigationItem::~NavigationItem()
{
    // The title view is owned; being a QPointer, it is already null if the widget was deleted
    // elsewhere.
    delete titleView_;
}

QString NavigationItem::title() const
{
    return title_;
}

void NavigationItem::setTitle(const QString &title)
{
    if (title_ == title)
        return;
    title_ = title;
    emit changed();
}

BarButtonItem *NavigationItem::leftBarButtonItem() const
{
    return left_;
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem *item, bool animated)
{
    Q_UNUSED(animated);
    if (left_ == item)
        return;
    BarButtonItem *previous = left_;
    // The new item is followed before left_ changes and the old one forgotten after, so forget
    // sees the new slots: a button that was left and is still right keeps its connection.
    follow(item);
    left_ = item;
    forget(previous);
    emit changed();
}

BarButtonItem *NavigationItem::rightBarButtonItem() const
{
    return right_;
}

void NavigationItem::setRightBarButtonItem(BarButtonItem *item, bool animated)
{
    Q_UNUSED(animated);
    if (right_ == item)
        return;
    BarButtonItem *previous = right_;
    follow(item);
    right_ = item;
    forget(previous);
    emit changed();
}

QWidget *NavigationItem::titleView() const
{
    return titleView_;
}

void NavigationItem::setTitleView(QWidget *view)
{
    if (titleView_ == view)
        return;
    QWidget *previous = titleView_;
    titleView_ = view;
    // The old view is deleted only after changed, so receivers still find it alive.
    emit changed();
    delete previous;
}

bool NavigationItem::hidesBackButton() const
{
    return hidesBackButton_;
}

void NavigationItem::setHidesBackButton(bool hides, bool animated)
{
    Q_UNUSED(animated);
    if (hidesBackButton_ == hides)
        return;
    hidesBackButton_ = hides;
    emit changed();
}

void NavigationItem::follow(BarButtonItem *item)
{
    if (!item)
        return;
    // UniqueConnection keeps one button set on both sides from emitting changed twice.
    connect(item, &BarButtonItem::changed, this, &NavigationItem::changed, Qt::UniqueConnection);
    // A deleted item leaves its QPointer slot null, and changed tells the bar to redraw without
    // it.
    connect(item, &QObject::destroyed, this, &NavigationItem::changed, Qt::UniqueConnection);
}

void NavigationItem::forget(BarButtonItem *item)
{
    // All of the item's connections to this are cut, but only once it fills neither slot.
    if (item && item != left_ && item != right_)
        disconnect(item, nullptr, this, nullptr);
}

} // namespace ui
