/*
 * Draws a navigation bar for a stack of navigation items: the top item decides what shows and the
 * item below it names the back button. relayout rebuilds the left, right and title widgets
 * whenever the items, the colours or the size change. The bar's three drawn buttons are reused
 * from item to item, while widgets an item brings are hosted only while that item is on top. New
 * bars take their style and colours from one shared appearance, and drawn colours are checked for
 * readability against the bar colour.
 */
#include "ui/NavigationBar.h"

#include "ui/BarButtonItem.h"
#include "ui/BarItemButton.h"
#include "ui/Font.h"
#include "ui/NavigationItem.h"
#include "ui/SystemColors.h"

#include "graphics/DarkColor.h"

#include <QFontMetricsF>
#include <QMetaMethod>
#include <QPainter>

namespace ui {

namespace {

constexpr int sideMargin = 8;
constexpr int titleGap = 8;
// Content never runs under our bars, so a translucent bar shows the light backdrop it would
// blur as a slight lightening of its colour.
constexpr qreal translucentBackdrop = 0.1;

// Blends each channel toward the backdrop: with share 0.1, a channel of 200 mixed with white's 255
// becomes qRound(200 * 0.9 + 255 * 0.1) = 206. The result is always opaque.
QColor mixed(const QColor &color, const QColor &backdrop, qreal backdropShare)
{
    const auto channel = [backdropShare](int from, int to) {
        return qRound(from * (1 - backdropShare) + to * backdropShare);
    };
    return QColor(channel(color.red(), backdrop.red()), channel(color.green(), backdrop.green()),
                  channel(color.blue(), backdrop.blue()));
}

// A caller's own widget keeps the size it was given; the bar's drawn buttons, which one item after
// another reuses, always take the size of what they show now.
QSize naturalSize(const QWidget *widget)
{
    // WA_Resized marks a widget that was sized explicitly; an empty size still falls back to the
    // hint.
    if (!qobject_cast<const BarItemButton *>(widget) && widget->testAttribute(Qt::WA_Resized)
        && !widget->size().isEmpty())
        return widget->size();
    // At least 1x1, so a widget with an empty hint still gets a non-empty frame.
    return widget->sizeHint().expandedTo(QSize(1, 1));
}

} // namespace

NavigationBar::NavigationBar(QWidget *parent)
    : ContainerView(parent)
    , style_(appearance().barStyle.value_or(BarStyle::Default))
    , translucent_(appearance().translucent.value_or(true))
    , barTintColor_(appearance().barTintColor)
    , tintColor_(appearance().tintColor)
    , titleAttributes_(appearance().titleTextAttributes)
    , backButton_(new BarItemButton(this))
    , leftButton_(new BarItemButton(this))
    , rightButton_(new BarItemButton(this))
{
    backButton_->setGlyph(BarItemButton::Glyph::Back);
    for (BarItemButton *button : {backButton_, leftButton_, rightButton_})
        button->hide();
    connect(backButton_, &QAbstractButton::clicked, this, [this] {
        // A bar on its own goes back itself; an owner that listens (a navigation controller) goes
        // back its own way, popping the item with its screen.
        if (isSignalConnected(QMetaMethod::fromSignal(&NavigationBar::backRequested)))
            emit backRequested();
        else
            popNavigationItem(true);
    });
    // The item is looked up on the top item at click time, so a drawn button reused across items
    // triggers the item it shows now.
    const auto triggerItem = [this](bool left) {
        NavigationItem *top = topItem();
        BarButtonItem *item = !top ? nullptr : left ? top->leftBarButtonItem() : top->rightBarButtonItem();
        if (item)
            item->trigger();
    };
    connect(leftButton_, &QAbstractButton::clicked, this, [triggerItem] { triggerItem(true); });
    connect(rightButton_, &QAbstractButton::clicked, this, [triggerItem] { triggerItem(false); });
    resize(320, standardHeight);
}

NavigationBar::~NavigationBar() = default;

void NavigationBar::resizeEvent(QResizeEvent *event)
{
    ContainerView::resizeEvent(event);
    relayout();
}

NavigationBarAppearance &NavigationBar::appearance()
{
    // One appearance is shared by all bars and created on first use.
    static NavigationBarAppearance defaults;
    return defaults;
}

BarStyle NavigationBar::barStyle() const
{
    return style_;
}

void NavigationBar::setBarStyle(BarStyle style)
{
    style_ = style;
    // The drawn buttons take a colour that reads on the bar.
    relayout();
}

bool NavigationBar::isTranslucent() const
{
    return translucent_;
}

void NavigationBar::setTranslucent(bool translucent)
{
    translucent_ = translucent;
    relayout();
}

QColor NavigationBar::barTintColor() const
{
    return barTintColor_;
}

void NavigationBar::setBarTintColor(const QColor &color)
{
    barTintColor_ = color;
    relayout();
}

QColor NavigationBar::tintColor() const
{
    // An invalid tint means the system tint.
    return tintColor_.isValid() ? tintColor_ : SystemColors::tint();
}

void NavigationBar::setTintColor(const QColor &color)
{
    tintColor_ = color;
    relayout();
}

TextAttributes NavigationBar::titleTextAttributes() const
{
    return titleAttributes_;
}

void NavigationBar::setTitleTextAttributes(const TextAttributes &attributes)
{
    titleAttributes_ = attributes;
    relayout();
}

QColor NavigationBar::drawnBarColor() const
{
    QColor color = barTintColor_;
    if (!color.isValid())
        color = style_ == BarStyle::Black ? SystemColors::blackBar() : SystemColors::defaultBar();
    // The tint's own alpha is ignored: the bar is drawn opaque, lightened when translucent.
    color.setAlpha(255);
    return translucent_ ? mixed(color, Qt::white, translucentBackdrop) : color;
}

QColor NavigationBar::titleColor() const
{
    // A title colour set for one bar (often by the appearance, for bars to come) may land on a
    // bar a skin or an album has darkened: it is kept only where it reads.
    const QColor wanted = titleAttributes_.foregroundColor.isValid()
        ? titleAttributes_.foregroundColor
        : (style_ == BarStyle::Black ? QColor(Qt::white) : QColor(Qt::black));
    return graphics::readableTextColor(wanted, drawnBarColor());
}

QFont NavigationBar::titleFont() const
{
    return titleAttributes_.font.value_or(Font::boldSystemFont(17));
}

QString NavigationBar::displayedTitle() const
{
    NavigationItem *top = topItem();
    return top && !top->titleView() ? top->title() : QString();
}

QList<NavigationItem *> NavigationBar::items() const
{
    // Items are held through QPointer, so items already destroyed are skipped rather than returned
    // as dangling pointers.
    QList<NavigationItem *> live;
    for (const auto &item : items_) {
        if (item)
            live.append(item);
    }
    return live;
}

void NavigationBar::setItems(const QList<NavigationItem *> &items, bool animated)
{
    Q_UNUSED(animated);
    // Connections to the previous items are dropped before the new list is connected, so an item
    // kept in both lists isn't connected twice.
    for (const auto &item : items_) {
        if (item)
            disconnect(item, nullptr, this, nullptr);
    }
    items_.clear();
    for (NavigationItem *item : items) {
        if (!item)
            continue;
        items_.append(item);
        connect(item, &NavigationItem::changed, this, &NavigationBar::itemsChanged);
        // A destroyed item also triggers itemsChanged, which removes its null pointer and lays the
        // bar out again.
        connect(item, &QObject::destroyed, this, &NavigationBar::itemsChanged);
    }
    relayout();
}

void NavigationBar::pushNavigationItem(NavigationItem *item, bool animated)
{
    // Push and pop rebuild the whole list through setItems, so connecting and layout happen in one
    // place.
    QList<NavigationItem *> all = items();
    all.append(item);
    setItems(all, animated);
}

NavigationItem *NavigationBar::popNavigationItem(bool animated)
{
    QList<NavigationItem *> all = items();
    // Popping an empty bar returns null and changes nothing.
    if (all.isEmpty())
        return nullptr;
    NavigationItem *popped = all.takeLast();
    setItems(all, animated);
    return popped;
}

NavigationItem *NavigationBar::topItem() const
{
    const QList<NavigationItem *> all = items();
    return all.isEmpty() ? nullptr : all.last();
}

NavigationItem *NavigationBar::backItem() const
{
    const QList<NavigationItem *> all = items();
    return all.size() < 2 ? nullptr : all.at(all.size() - 2);
}

bool NavigationBar::showsBackButton() const
{
    NavigationItem *top = topItem();
    // A back button needs an item below the top one, and it gives way to a left item or to an item
    // that hides it.
    return top && backItem() && !top->leftBarButtonItem() && !top->hidesBackButton();
}

bool NavigationBar::pressBackButton()
{
    if (!showsBackButton())
        return false;
    backButton_->click();
    return true;
}

QString NavigationBar::backButtonTitle() const
{
    NavigationItem *below = backItem();
    // An item below with an empty title gives the translated "Back".
    if (!below || below->title().isEmpty())
        return tr("Back");
    return below->title();
}

QWidget *NavigationBar::leftItemWidget() const
{
    return leftWidget_;
}

QWidget *NavigationBar::rightItemWidget() const
{
    return rightWidget_;
}

QSize NavigationBar::sizeHint() const
{
    return QSize(320, barHeight_);
}

int NavigationBar::barHeight() const
{
    return barHeight_;
}

void NavigationBar::setBarHeight(int height)
{
    // Heights below standardHeight are raised to it; an unchanged height does nothing and emits
    // nothing.
    height = qMax(int(standardHeight), height);
    if (height == barHeight_)
        return;
    barHeight_ = height;
    relayout();
    emit barHeightChanged(height);
}

int NavigationBar::itemsTop() const
{
    // Extra height goes above the items: a bar of standardHeight + 20 places its buttons and title
    // 20 pixels down, along its bottom.
    return barHeight_ - standardHeight;
}

void NavigationBar::itemsChanged()
{
    // Runs both on an item's changed signal and on its destruction.
    items_.removeIf([](const QPointer<NavigationItem> &item) { return item.isNull(); });
    relayout();
}

QWidget *NavigationBar::placeItem(NavigationItem *owner, bool left, BarItemButton *drawn)
{
    BarButtonItem *item = left ? owner->leftBarButtonItem() : owner->rightBarButtonItem();
    if (!item)
        return nullptr;
    // A custom view is hosted and used as it is; otherwise the drawn button shows the item in the
    // item's tint or the bar's tint, made readable on the bar colour.
    if (QWidget *custom = item->customView()) {
        host(custom);
        return custom;
    }
    drawn->showItem(*item);
    drawn->setColor(
        graphics::readableTextColor(item->tintColor().isValid() ? item->tintColor() : tintColor(), drawnBarColor()));
    drawn->show();
    return drawn;
}

void NavigationBar::relayout()
{
    NavigationItem *top = topItem();
    QList<QWidget *> wanted;
    if (top) {
        // Collects the widgets the top item needs, so that any hosted widget of an earlier item
        // can be released before the new ones are placed.
        for (BarButtonItem *item : {top->leftBarButtonItem(), top->rightBarButtonItem()}) {
            if (item && item->customView())
                wanted.append(item->customView());
        }
        if (top->titleView())
            wanted.append(top->titleView());
    }
    for (QWidget *hostedWidget : hostedWidgets()) {
        if (!wanted.contains(hostedWidget))
            release(hostedWidget);
    }
    // Every drawn button starts hidden; only the ones placed below are shown again.
    for (BarItemButton *button : {backButton_, leftButton_, rightButton_})
        button->hide();

    leftWidget_ = nullptr;
    rightWidget_ = nullptr;
    titleView_ = nullptr;
    if (top) {
        leftWidget_ = placeItem(top, true, leftButton_);
        // The back button takes the left slot only when the top item has no left item.
        if (!leftWidget_ && showsBackButton()) {
            backButton_->setText(backButtonTitle());
            backButton_->setColor(graphics::readableTextColor(tintColor(), drawnBarColor()));
            backButton_->show();
            leftWidget_ = backButton_;
        }
        rightWidget_ = placeItem(top, false, rightButton_);
        titleView_ = top->titleView();
    }

    const int barWidth = width();
    const int barHeight = standardHeight;
    const int itemsY = itemsTop();
    if (leftWidget_) {
        QSize size = naturalSize(leftWidget_);
        // Each side item takes at most two fifths of the width: 128 pixels on a 320-wide bar.
        size.setWidth(qMin(size.width(), barWidth * 2 / 5));
        // Each is centred vertically in the standardHeight band that starts at itemsTop.
        leftWidget_->setGeometry(sideMargin, itemsY + (barHeight - size.height()) / 2, size.width(), size.height());
    }
    if (rightWidget_) {
        QSize size = naturalSize(rightWidget_);
        size.setWidth(qMin(size.width(), barWidth * 2 / 5));
        rightWidget_->setGeometry(barWidth - sideMargin - size.width(), itemsY + (barHeight - size.height()) / 2,
                                  size.width(), size.height());
    }
    // The title view is placed after the side widgets have their frames, because titleArea reads
    // their geometry.
    if (titleView_) {
        host(titleView_);
        const QRectF area = titleArea();
        QSize size = naturalSize(titleView_);
        size.setWidth(qMin(size.width(), qFloor(area.width())));
        size.setHeight(qMin(size.height(), barHeight));
        qreal x = (barWidth - size.width()) / 2.0;
        // The title is centred on the whole bar, then pushed into the space between the side
        // items: with a left item covering x 8 to 99, the area starts at 108, so a 150-wide title
        // centred at 85 moves to 108.
        x = qBound(area.left(), x, area.right() - size.width());
        titleView_->setGeometry(qRound(x), itemsY + (barHeight - size.height()) / 2, size.width(), size.height());
    }
    update();
}

QRectF NavigationBar::titleArea() const
{
    // geometry().right() is the last pixel column, hence the + 1 before the gap.
    const qreal left = leftWidget_ ? leftWidget_->geometry().right() + 1 + titleGap : sideMargin;
    const qreal right = rightWidget_ ? rightWidget_->geometry().left() - titleGap : width() - sideMargin;
    return QRectF(left, itemsTop(), qMax(0.0, right - left), standardHeight);
}

void NavigationBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), drawnBarColor());
    // A one-pixel hairline runs along the bottom edge.
    painter.fillRect(QRect(0, barHeight_ - 1, width(), 1), style_ == BarStyle::Black
                                                        ? SystemColors::blackBarHairline()
                                                        : SystemColors::defaultBarHairline());
    const QString title = displayedTitle();
    if (title.isEmpty())
        return;
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(titleFont());
    const QFontMetricsF metrics(titleFont());
    const QRectF area = titleArea();
    const QString shown = metrics.elidedText(title, Qt::ElideRight, area.width());
    const qreal textWidth = metrics.horizontalAdvance(shown);
    qreal x = (width() - textWidth) / 2;
    // As with a title view, the text is centred on the bar and then kept in the free area; qMax
    // keeps the bounds in order when the elided text is wider than the area.
    x = qBound(area.left(), x, qMax(area.left(), area.right() - textWidth));
    const QRectF textRect(x, itemsTop(), textWidth, standardHeight);
    const QColor shadow = titleAttributes_.shadowColor;
    // The shadow is drawn first, under the text, and only when its colour is visible and its
    // offset isn't zero.
    if (shadow.isValid() && shadow.alpha() > 0 && !titleAttributes_.shadowOffset.isNull()) {
        painter.setPen(shadow);
        painter.drawText(textRect.translated(titleAttributes_.shadowOffset), Qt::AlignCenter, shown);
    }
    painter.setPen(titleColor());
    painter.drawText(textRect, Qt::AlignCenter, shown);
}

} // namespace ui
