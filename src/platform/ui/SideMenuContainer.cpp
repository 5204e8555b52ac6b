/*
 * Holds a content screen and a menu screen; the menu slides in from the left over a frosted,
 * blurred picture of the content. menuOffset_ runs from 0 (hidden) to 1 (fully shown) and drives
 * both the menu view's position in layoutChildren and the MenuLayer's painting, which reads the
 * container's state through a callback. Opening saves and clears the content's focus, grabs the
 * blurred background, hosts the menu view in the layer and animates the offset. Closing returns
 * the focus, and the finished animation hides the layer and releases the menu view. F10 toggles
 * the menu.
 */
#include "ui/SideMenuContainer.h"

#include "graphics/StackBlur.h"
#include "ui/ContainerView.h"
#include "ui/DialogOverlay.h"
#include "ui/KeyboardFocus.h"
#include "ui/SideMenuContainerDelegate.h"
#include "ui/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>
#include <QVariantAnimation>

#include <cmath>
#include <functional>
#include <utility>

namespace ui {

namespace {

// The menu is at most 270 wide and leaves at least 50 of the content showing beside it.
constexpr int widestMenu = 270;
constexpr int contentMarginBesideMenu = 50;
const QColor lightFrosting(255, 255, 255, 178);
const QColor darkFrosting(0, 0, 0, 150);
// A custom tint is drawn at 60% of its own opacity.
constexpr qreal tintStrength = 0.6;
constexpr int outsideDimAlpha = 50;

// The layer over the content while the menu shows: the frosted panel at the left, the menu's view
// on it, and a lightly dimmed rest of the screen that closes the menu when clicked.
class MenuLayer : public ContainerView {
    Q_OBJECT
public:
    // What the layer draws: the blurred content picture, the frosting colour, the panel rectangle
    // and how far the menu is shown, from 0 to 1.
    struct Look {
        QImage background;
        QColor frosting;
        QRect panel;
        qreal shown = 0;
    };

    // The look is asked for at each paint, so the layer always draws the container's present state.
    MenuLayer(QWidget *parent, std::function<Look()> look)
        : ContainerView(parent), look_(std::move(look))
    {
        setObjectName(QStringLiteral("SideMenu"));
        setFocusPolicy(Qt::StrongFocus);
    }

signals:
    // A click beside the panel or Escape.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Look look = look_();
        // Nothing is drawn while the menu is fully hidden.
        if (look.shown <= 0)
            return;
        QPainter painter(this);
        // The outside darkens as the panel slides: at shown 0.5 the alpha is 50 * 0.5 = 25.
        painter.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(outsideDimAlpha * look.shown)));
        painter.setClipRect(look.panel);
        // The picture stays where the content is, so the sliding panel looks like frosted glass.
        if (!look.background.isNull())
            painter.drawImage(QRectF(rect()), look.background);
        painter.fillRect(look.panel, look.frosting);
        painter.setClipping(false);
        // A one-pixel shadow line just right of the panel's edge.
        painter.fillRect(QRect(look.panel.right() + 1, 0, 1, height()), QColor(0, 0, 0, 50));
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // Presses inside the panel do nothing here.
        if (!look_().panel.contains(event->position().toPoint()))
            emit closeRequested();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            emit closeRequested();
        else
            ContainerView::keyPressEvent(event);
    }

    // While the menu shows, Tab goes round the menu's own controls and never reaches the page.
    bool focusNextPrevChild(bool next) override
    {
        if (!isVisible())
            return ContainerView::focusNextPrevChild(next);
        QList<QWidget *> controls;
        // Walks the focus chain once, starting at the layer, and keeps only the visible, enabled,
        // Tab-reachable widgets inside the layer, in chain order.
        for (QWidget *widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
            if (isAncestorOf(widget) && widget->isVisible() && widget->isEnabled()
                && (widget->focusPolicy() & Qt::TabFocus))
                controls.append(widget);
        }
        if (controls.isEmpty()) {
            // With no control in the menu, the layer keeps the focus itself, so Tab cannot escape
            // to the page.
            setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        const qsizetype at = controls.indexOf(QApplication::focusWidget());
        const qsizetype count = controls.size();
        // Wraps around: with 3 controls, Tab from index 2 goes to (2 + 1 + 3) % 3 = 0, and Backtab
        // from 0 goes to 2. Focus outside the list goes to the first or the last control.
        const qsizetype target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : -1) + count) % count;
        controls.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

private:
    std::function<Look()> look_;
};

} // namespace

SideMenuContainer::SideMenuContainer(QObject *parent) : ContainerController(parent) {}

SideMenuContainer::SideMenuContainer(std::unique_ptr<ViewController> content, std::unique_ptr<ViewController> menu,
                                     QObject *parent)
    : SideMenuContainer(parent)
{
    setContentViewController(std::move(content));
    setMenuViewController(std::move(menu));
}

SideMenuContainer::~SideMenuContainer()
{
    // Stops a running slide so that it sends no more offsets to this container.
    if (animation_)
        animation_->stop();
}

SideMenuContainer *SideMenuContainer::of(const ViewController *screen)
{
    return screen ? screen->nearestAncestor<SideMenuContainer>() : nullptr;
}

QColor SideMenuContainer::frostingColor() const
{
    // An explicit tint overrides the style: an alpha of 1.0 becomes 0.6.
    if (blurTintColor_.isValid()) {
        QColor tint = blurTintColor_;
        tint.setAlphaF(static_cast<float>(tint.alphaF() * tintStrength));
        return tint;
    }
    return blurStyle_ == SideMenuBlurStyle::Dark ? darkFrosting : lightFrosting;
}

int SideMenuContainer::menuWidth() const
{
    // A width set above zero wins. Otherwise the width follows the container, or the main screen
    // before the view exists: 1024 gives 270, 300 gives 250, and anything under 50 gives 0.
    if (menuWidth_ > 0)
        return menuWidth_;
    const ContainerView *container = containerView();
    const int width = container ? container->width() : Window::mainScreenBounds().width();
    return std::max(0, std::min(widestMenu, width - contentMarginBesideMenu));
}

void SideMenuContainer::setContentViewController(ViewController *content)
{
    replaceChild(content_, content, false, false);
}

void SideMenuContainer::setContentViewController(std::unique_ptr<ViewController> content)
{
    // The screen is adopted as owned, and the owned flag passed below keeps it from being
    // disowned.
    ViewController *screen = content.release();
    if (screen)
        adoptOwned(screen);
    replaceChild(content_, screen, true, false);
}

void SideMenuContainer::setMenuViewController(ViewController *menu)
{
    replaceChild(menu_, menu, false, true);
}

void SideMenuContainer::setMenuViewController(std::unique_ptr<ViewController> menu)
{
    ViewController *screen = menu.release();
    if (screen)
        adoptOwned(screen);
    replaceChild(menu_, screen, true, true);
}

void SideMenuContainer::replaceChild(QPointer<ViewController> &slot, ViewController *replacement, bool owned,
                                     bool isMenu)
{
    ViewController *previous = slot;
    if (previous == replacement)
        return;
    ChildSwap swap;
    swap.leaving = previous;
    // A menu swapped while it is hidden is not treated as on screen, even when the container is.
    swap.onScreen = isOnScreen() && (!isMenu || menuVisible_);
    // The menu's view is in the view tree only while the menu shows, so it appears and
    // disappears with the menu rather than with the container.
    swap.hostEntering = !isMenu || menuVisible_;
    swap.reparent = [this, previous, replacement] {
        if (previous)
            previous->removeFromParentViewController();
        if (replacement)
            addChildViewController(replacement);
    };
    // The menu's host is the layer; the content's host is the container view.
    swapChild(isMenu ? menuLayer_.data() : containerView(), slot, replacement, swap);
    // A screen passed as a raw pointer is disowned, so the container does not count it as its own.
    if (!owned && replacement)
        disown(replacement);
}

void SideMenuContainer::childRemoved(ViewController *child)
{
    // Either slot may hold the removed child. Its view is let go from the host that holds it, and
    // the slot is cleared.
    for (QPointer<ViewController> *slot : {&content_, &menu_}) {
        if (*slot != child)
            continue;
        ContainerView *host = slot == &menu_ ? menuLayer_.data() : containerView();
        if (host && child->isViewLoaded())
            host->release(child->view());
        *slot = nullptr;
    }
    deleteIfOwned(child);
}

void SideMenuContainer::loadView()
{
    ContainerView *container = loadContainerView(false);
    // The callback reads the container's state at each paint, so setMenuOffset only has to repaint
    // the layer.
    auto *layer = new MenuLayer(container, [this] {
        MenuLayer::Look look;
        look.background = background_;
        look.frosting = frostingColor();
        const int width = menuWidth();
        // The panel's left edge runs from -width at offset 0 to 0 at offset 1: with a width of 270
        // and an offset of 0.5 it sits at -135.
        look.panel = QRect(static_cast<int>(std::lround((menuOffset_ - 1.0) * width)), 0, width,
                           containerView() ? containerView()->height() : 0);
        look.shown = menuOffset_;
        return look;
    });
    connect(layer, &MenuLayer::closeRequested, this, &SideMenuContainer::hideMenuViewController);
    menuLayer_ = layer;
    // The layer stays hidden until the menu opens, so it neither covers the content nor takes
    // clicks.
    menuLayer_->hide();
    auto *shortcut = new QShortcut(menuShortcut(), container);
    // The shortcut fires anywhere in the window; toggleMenuByKey decides whether this container
    // answers it.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &SideMenuContainer::toggleMenuByKey);
    if (content_)
        container->host(content_->view());
    layoutChildren();
}

void SideMenuContainer::layoutChildren()
{
    const ContainerView *container = containerView();
    if (!container || !menuLayer_)
        return;
    const QRect area = container->rect();
    if (content_)
        content_->view()->setGeometry(area);
    menuLayer_->setGeometry(area);
    // Raised at every layout, so the layer stays above the content view.
    menuLayer_->raise();
    const int width = menuWidth();
    if (menu_ && menu_->isViewLoaded())
        menu_->view()->setGeometry(static_cast<int>(std::lround((menuOffset_ - 1.0) * width)), 0, width,
                                   area.height());
    menuLayer_->update();
}

void SideMenuContainer::setMenuOffset(qreal offset)
{
    menuOffset_ = offset;
    layoutChildren();
}

void SideMenuContainer::presentMenuViewController()
{
    if (menuVisible_ || !menu_)
        return;
    // Loads the view, so the container view and the layer exist before they are used below.
    view();
    if (SideMenuContainerDelegate *delegate = delegate_.get())
        delegate->willShowMenuViewController(*this, menu_);
    // Opening the menu ends any editing in the content, so a keyboard goes away; the page gets its
    // focus back when the menu closes.
    focusBeforeMenu_ = nullptr;
    // Only focus inside this container is saved and cleared.
    if (QWidget *focus = QApplication::focusWidget(); focus && containerView()->isAncestorOf(focus)) {
        focusBeforeMenu_ = focus;
        focus->clearFocus();
    }

    const QColor plain = blurStyle_ == SideMenuBlurStyle::Dark ? QColor(Qt::black) : QColor(Qt::white);
    if (content_ && content_->isViewLoaded()) {
        // The content is grabbed and blurred once per opening; the layer then draws this still
        // picture while the panel moves.
        background_ = graphics::stackBlur(content_->view()->grab().toImage(), blurRadius);
    } else {
        background_ = QImage(containerView()->size(), QImage::Format_RGB32);
        background_.fill(plain);
    }

    menuVisible_ = true;
    const bool onScreen = isOnScreen();
    if (onScreen)
        menu_->beginAppearanceTransition(true, true);
    // The menu view is hosted only now, and it is released again only after the closing slide
    // finishes.
    menuLayer_->host(menu_->view());
    menuLayer_->show();
    menuLayer_->setFocus(Qt::OtherFocusReason);
    layoutChildren();
    animateMenu(true);
    if (onScreen)
        menu_->endAppearanceTransition();
    // The keyboard works the menu while it shows: its list takes the arrows and Enter.
    if (!keyboardFocus::isInside(QApplication::focusWidget(), *menu_->view()))
        keyboardFocus::focusFirstTable(*menu_->view());
}

void SideMenuContainer::hideMenuViewController()
{
    if (!menuVisible_)
        return;
    menuVisible_ = false;
    const bool onScreen = isOnScreen() && menu_;
    if (onScreen)
        menu_->beginAppearanceTransition(false, true);
    // The focus goes back to the content before the slide starts, while the menu view is still
    // hosted.
    returnFocusToContent();
    animateMenu(false);
    if (onScreen)
        menu_->endAppearanceTransition();
}

QKeySequence SideMenuContainer::menuShortcut()
{
    return QKeySequence(Qt::Key_F10);
}

void SideMenuContainer::toggleMenuByKey()
{
    ContainerView *container = containerView();
    if (!container || !container->isVisible())
        return;
    if (menuVisible_) {
        hideMenuViewController();
        return;
    }
    // Only a container in front opens its menu: not one under a dialog or a presented screen.
    QWidget *window = container->window();
    // Hit-tests the container's centre in its window. If the widget there is not inside the
    // container, something covers it and the key is ignored.
    const QPoint middle = container->mapTo(window, container->rect().center());
    QWidget *inFront = window->childAt(middle);
    if (DialogOverlay::isShowingIn(*window) || !keyboardFocus::isInside(inFront ? inFront : window, *container))
        return;
    presentMenuViewController();
}

void SideMenuContainer::returnFocusToContent()
{
    const QPointer<QWidget> before = std::exchange(focusBeforeMenu_, nullptr);
    // Moves the focus only while it is still in the menu; focus that has already gone elsewhere is
    // kept.
    if (!keyboardFocus::isInside(QApplication::focusWidget(), *menuLayer_))
        return;
    if (content_ && content_->isViewLoaded()) {
        QWidget &page = *content_->view();
        // Order of preference: the widget focused before opening, if it is still on the page and
        // visible, then the first table, then the first field, then the container view itself.
        if (before && page.isAncestorOf(before) && before->isVisible()) {
            before->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (keyboardFocus::focusFirstTable(page))
            return;
        if (QWidget *first = keyboardFocus::firstField(page)) {
            first->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Nothing on the page takes the keyboard: the focus leaves the closing menu all the same.
    containerView()->setFocus(Qt::OtherFocusReason);
}

void SideMenuContainer::animateMenu(bool opening)
{
    if (animation_) {
        // A slide that is already running is stopped and dropped, and the new one takes over.
        animation_->stop();
        animation_->deleteLater();
    }
    animation_ = new QVariantAnimation(this);
    // Starts from the current offset, so a reversal mid-slide goes on from where the panel is:
    // closing at 0.4 animates from 0.4 to 0.
    animation_->setStartValue(menuOffset_);
    animation_->setEndValue(opening ? 1.0 : 0.0);
    animation_->setDuration(animationMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setMenuOffset(value.toReal()); });
    connect(animation_, &QVariantAnimation::finished, this, [this, opening] {
        // Snaps to the exact end value before the layer is hidden and the menu view released.
        setMenuOffset(opening ? 1.0 : 0.0);
        if (!opening && menuLayer_) {
            menuLayer_->hide();
            if (menu_ && menu_->isViewLoaded())
                menuLayer_->release(menu_->view());
        }
        animation_->deleteLater();
        animation_ = nullptr;
    });
    animation_->start();
}

} // namespace ui

#include "SideMenuContainer.moc"
