/*
 * Builds strip items with their default look and delivers a click: setTarget stores the receiver
 * weakly with the callable and its argument, and sendAction calls it only while both are present.
 */
#include "catalogue/AlbumStripItem.h"

#include "ui/Font.h"

std::shared_ptr<AlbumStripItem> AlbumStripItem::item()
{
    return std::make_shared<AlbumStripItem>();
}

AlbumStripItem::AlbumStripItem()
    : backgroundColor(Qt::white)
    , defaultTitleColor(Qt::black)
    , selectedTitleColor(Qt::gray)
    , titleFont(ui::Font::boldSystemFont(18))
{
}

AlbumStripItem::~AlbumStripItem() = default;

void AlbumStripItem::setTarget(QObject *receiver, Action sent, const QVariant &argument)
{
    target = receiver;
    action = std::move(sent);
    object = argument;
}

bool AlbumStripItem::sendAction() const
{
    if (!target || !action)
        return false;
    action(target, object);
    return true;
}
