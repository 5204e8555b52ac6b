/*
 * Implements the shared strip. populateStripWithItems checks the list, removes the old buttons and
 * label views, then makes one tagged button per item and has the subclass's layOutItem place it.
 * Each item's answered width is added to leftLength_, so the content size ends after the last
 * item. A click reaches buttonTapped, which finds the item by the button's tag and sends its
 * action. buttons_ and itemViews_ record what a refill must remove. focusIndex_ keeps the
 * keyboard-chosen cover across key and focus events, and the ring shows only while the strip
 * itself has focus.
 */
#include "catalogue/AlbumStrip.h"

#include "net/ImageLoader.h"
#include "ui/Button.h"

#include <QKeyEvent>

#include <stdexcept>
#include <typeinfo>

namespace {
// Where the first item starts, and where leftLength_ goes back to on every reset.
constexpr qreal firstItemX = 10;
// The strip's height less this is the item size W: a 100-high strip gives W = 80.
constexpr qreal itemInset = 20;
const QString placeholderName = QStringLiteral("album-placeholder");

// Takes the view out of its parent at once, so it leaves layout and hit-testing, while the
// deletion waits for the event loop; a null pointer from a view already destroyed is skipped.
void discard(QWidget *view)
{
    if (!view)
        return;
    // A button may be taking away the strip it sits in from its own click: it goes once that ends.
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
}
} // namespace

AlbumStrip::AlbumStrip(net::ImageLoader &images, QWidget *parent)
    : ui::ScrollView(parent)
    , images_(images)
{
    setupDefaults();
}

AlbumStrip::~AlbumStrip() = default;

void AlbumStrip::setupDefaults()
{
    setScrollsToTop(false);
    leftLength_ = firstItemX;
    setBackgroundColor(Qt::white, IndicatorStyle::Default, Qt::black);
}

void AlbumStrip::setBackgroundColor(const QColor &color, IndicatorStyle indicatorStyle, const QColor &itemBorderColor)
{
    ui::ScrollView::setBackgroundColor(color);
    setIndicatorStyle(indicatorStyle);
    borderColor_ = itemBorderColor;
}

bool AlbumStrip::arrayContainsItemObjects(const Items &items)
{
    for (const std::shared_ptr<AlbumStripItem> &item : items) {
        // typeid on the dereferenced item sees its dynamic type because the class has a virtual
        // destructor, so a subclass fails the exact match; the null test comes first so nothing
        // null is dereferenced.
        if (!item || typeid(*item) != typeid(AlbumStripItem))
            return false;
    }
    return true;
}

void AlbumStrip::populateStripWithItems(const Items &items)
{
    // Done before the check, so a rejected list finds the old items already gone.
    removeAllItems();
    if (!arrayContainsItemObjects(items))
        throw std::invalid_argument("AlbumStripWrongArrayType: the array passed to populateStripWithItems holds "
                                    "objects that are not album strip items");
    items_ = items;
    // Computed from the current height once per fill: with a 100-high strip W is 80, and
    // AlbumStripView then makes 70×70 buttons and moves 90 on per item.
    itemSize_ = height() - itemInset;
    for (int i = 0; i < items_.size(); ++i) {
        auto *button = new ui::Button(ui::Button::Type::Custom, contentView());
        // The index rides on the button as a property, so buttonTapped can find the item from the
        // button alone.
        button->setProperty("tag", i);
        // The buttons take no focus themselves: the strip holds it and draws the ring on the
        // chosen cover.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setAccessibleName(items_[i]->title);
        connect(button, &ui::Button::touchUpInside, this, [this, button] { buttonTapped(button); });
        buttons_.append(button);
        // layOutItem reads leftLength() as its x before this addition, so items sit end to end:
        // with W 80 they start at 10, 100, 190.
        leftLength_ += layOutItem(*items_[i], button);
        button->show();
    }
    // A fresh fill starts keyboard selection at the first cover.
    focusIndex_ = 0;
    // Tab reaches the strip once; the arrow keys then move among its covers.
    setFocusPolicy(buttons_.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    // The content ends where a next item would start, so the scroll range includes the last item's
    // trailing gap.
    setContentSize(QSize(qRound(leftLength_), height()));
}

void AlbumStrip::buttonTapped(ui::Button *button)
{
    // A null button maps to -1, and the range check drops any tag beyond the current items, such
    // as one on a button from an earlier, longer fill.
    const int tag = button ? button->property("tag").toInt() : -1;
    if (tag < 0 || tag >= items_.size())
        return;
    // The action may refill this strip: it works on its own reference to the item.
    const std::shared_ptr<AlbumStripItem> item = items_[tag];
    item->sendAction();
}

void AlbumStrip::removeAllItems()
{
    items_.clear();
    leftLength_ = firstItemX;
    // std::as_const keeps the Qt list from detaching while it is walked; destroyed entries are
    // null QPointers and discard skips them.
    for (const QPointer<ui::Button> &button : std::as_const(buttons_))
        discard(button);
    for (const QPointer<QWidget> &view : std::as_const(itemViews_))
        discard(view);
    buttons_.clear();
    itemViews_.clear();
}

void AlbumStrip::scrollToLeftmost()
{
    // Asking for the first screenful of content brings the offset back to x 0.
    scrollRectToVisible(QRect(0, 0, width(), height()), true);
}

void AlbumStrip::scrollToItemAtIndex(int index)
{
    const int size = qRound(itemSize_);
    // With W 80 and index 2 this asks for the span from x 270 to 430, two item sizes wide, at y 1.
    scrollRectToVisible(QRect((index + 1) * (size + 10), 1, 2 * size, 1), true);
}

AlbumStrip::Items AlbumStrip::items() const
{
    return items_;
}

void AlbumStrip::setItems(const Items &items)
{
    // Only the list is replaced: no buttons are made or removed, so the views keep showing the
    // previous fill.
    items_ = items;
}

qreal AlbumStrip::leftLength() const
{
    return leftLength_;
}

qreal AlbumStrip::itemSize() const
{
    return itemSize_;
}

QColor AlbumStrip::itemBorderColor() const
{
    return borderColor_;
}

QList<ui::Button *> AlbumStrip::itemButtons() const
{
    QList<ui::Button *> buttons;
    // Buttons already destroyed are null QPointers and are left out, so this list can be shorter
    // than items().
    for (const QPointer<ui::Button> &button : buttons_) {
        if (button)
            buttons.append(button);
    }
    return buttons;
}

void AlbumStrip::adoptItemView(QWidget *view)
{
    // Kept as a QPointer so removeAllItems can discard it later, or skip it if it was deleted
    // first.
    itemViews_.append(view);
    view->show();
}

void AlbumStrip::loadCover(const AlbumStripItem &item, ui::Button *button, const ui::Image &fallback) const
{
    const ui::Image placeholder = ui::Image::named(placeholderName);
    if (!item.imageURL.isValid() || item.imageURL.isEmpty()) {
        button->setBackgroundImage(fallback.isNull() ? placeholder : fallback);
        return;
    }
    // The placeholder goes up first, so the button is never blank while the loader works; the
    // callback then replaces it.
    button->setBackgroundImage(placeholder);
    // A cover that cannot be loaded leaves the placeholder.
    images_.load(item.imageURL, button, [button](const QImage &image) {
        button->setBackgroundImage(ui::Image(image));
    });
}

void AlbumStrip::keyPressEvent(QKeyEvent *event)
{
    const int count = int(buttons_.size());
    // With no buttons the switch sees 0, so every key, the arrows included, goes to the scroll
    // view's own handling.
    switch (count > 0 ? event->key() : 0) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The step is clamped: with 3 covers and index 2, Right gives qBound(0, 3, 2) = 2, so the
        // selection stays on the last cover.
        focusItem(qBound(0, focusIndex_ + (event->key() == Qt::Key_Left ? -1 : 1), count - 1));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // QList::value answers null for an index out of range, and a destroyed button converts to
        // null, so Enter then does nothing.
        if (ui::Button *button = buttons_.value(focusIndex_))
            button->click();
        return;
    default:
        ui::ScrollView::keyPressEvent(event);
    }
}

void AlbumStrip::focusInEvent(QFocusEvent *event)
{
    ui::ScrollView::focusInEvent(event);
    // With no buttons the bounds collapse to index 0, which matches no button, so only the index
    // is set.
    focusItem(qBound(0, focusIndex_, int(buttons_.size()) - 1));
}

void AlbumStrip::focusOutEvent(QFocusEvent *event)
{
    ui::ScrollView::focusOutEvent(event);
    // Only the ring goes: focusIndex_ is kept, so the same cover is marked when the strip gets
    // focus back.
    if (ui::Button *button = buttons_.value(focusIndex_))
        button->setShowsFocusRing(false);
}

int AlbumStrip::focusedItemIndex() const
{
    return focusIndex_;
}

void AlbumStrip::focusItem(int index)
{
    if (ui::Button *previous = buttons_.value(focusIndex_))
        previous->setShowsFocusRing(false);
    focusIndex_ = index;
    if (ui::Button *button = buttons_.value(index)) {
        // The ring follows the strip's own focus; the index moves either way.
        button->setShowsFocusRing(hasFocus());
        // The 10-pixel margins bring part of the neighbouring gaps into view, so the cover does
        // not sit flush with the edge.
        scrollRectToVisible(button->geometry().adjusted(-10, 0, 10, 0), true);
    }
}
