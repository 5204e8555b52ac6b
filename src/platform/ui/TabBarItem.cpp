/*
 * Holds what a tab shows for a screen: a title, an image, a badge and an integer tag. The title,
 * image and badge setters store the value and emit changed(), so anything showing the item can
 * redraw; setTag emits nothing.
 */
#include "ui/TabBarItem.h"

#include "ui/ViewController.h"

namespace ui {

TabBarItem::TabBarItem(QObject *parent) : QObject(parent) {}

TabBarItem::TabBarItem(const QString &title, const Image &image, int tag, QObject *parent)
    : QObject(parent), title_(title), image_(image), tag_(tag)
{
}

TabBarItem::~TabBarItem() = default;

TabBarItem *TabBarItem::of(ViewController *screen)
{
    if (!screen)
        return nullptr;
    // Only the screen's direct children are searched. The first call makes an item parented to the
    // screen, so every later call finds and returns that same item.
    if (auto *item = screen->findChild<TabBarItem *>(QString(), Qt::FindDirectChildrenOnly))
        return item;
    return new TabBarItem(screen);
}

void TabBarItem::setTitle(const QString &title)
{
    title_ = title;
    emit changed();
}

void TabBarItem::setImage(const Image &image)
{
    image_ = image;
    emit changed();
}

void TabBarItem::setBadgeValue(const QString &badge)
{
    badgeValue_ = badge;
    emit changed();
}

} // namespace ui
