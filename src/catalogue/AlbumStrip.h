#pragma once

#include "catalogue/AlbumStripItem.h"

#include "ui/ScrollView.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace net {
class ImageLoader;
}
namespace ui {
class Button;
}

// What the two album strips share: a horizontally scrolling row of cover buttons filled from a
// list of items, a click on a cover sending its item's action. The strips differ only in how an
// item is laid out. Tab reaches a strip once; the arrow keys then move between its covers and
// Enter or the space bar opens the one marked with the focus ring.
class AlbumStrip : public ui::ScrollView {
    Q_OBJECT
public:
    using Items = QList<std::shared_ptr<AlbumStripItem>>;

    // The covers come through the given loader, which outlives the strip.
    explicit AlbumStrip(net::ImageLoader &images, QWidget *parent = nullptr);
    ~AlbumStrip() override;

    // Background white, the default indicators and a black item border; x back at 10.
    void setupDefaults();
    // The border colour applies to the buttons of later fills.
    using ui::ScrollView::setBackgroundColor;
    void setBackgroundColor(const QColor &color, IndicatorStyle indicatorStyle, const QColor &itemBorderColor);
    // Replaces the items and their views. Throws std::invalid_argument for a list holding anything
    // but plain AlbumStripItem objects (a programming error); the strip is then left empty.
    void populateStripWithItems(const Items &items);
    void buttonTapped(ui::Button *button);
    // Every element is exactly an AlbumStripItem (not a subclass, not null); true for an empty list.
    static bool arrayContainsItemObjects(const Items &items);
    // Empties the items and removes the buttons and labels; other subviews stay.
    void removeAllItems();
    void scrollToLeftmost();
    void scrollToItemAtIndex(int index);

    Items items() const;
    void setItems(const Items &items);
    // Where the next item goes.
    qreal leftLength() const;
    // The item size, W: the strip's height less 20, set by each fill.
    qreal itemSize() const;
    QColor itemBorderColor() const;
    QList<ui::Button *> itemButtons() const;
    // The cover that Tab and the arrow keys have reached: the one the strip's focus goes to.
    int focusedItemIndex() const;

protected:
    // Builds the views of item i at x = leftLength() (already made: the button, tagged and wired)
    // and answers how far the next item goes on.
    virtual qreal layOutItem(const AlbumStripItem &item, ui::Button *button) = 0;
    // A view an item owns besides its button; removed with the items.
    void adoptItemView(QWidget *view);
    // Loads the item's cover into the button's normal background over the placeholder, or shows
    // the fallback (else the placeholder) when the item has no cover address.
    void loadCover(const AlbumStripItem &item, ui::Button *button, const ui::Image &fallback) const;

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void focusItem(int index);

    net::ImageLoader &images_;
    Items items_;
    qreal leftLength_ = 10;
    qreal itemSize_ = 0;
    QColor borderColor_;
    QList<QPointer<ui::Button>> buttons_;
    QList<QPointer<QWidget>> itemViews_;
    int focusIndex_ = 0;
};
