/*
 * Hosts the root screen's view in a top-level widget and keeps it laid out at no less than the
 * idiom's smallest layout size, with the window's own scroll bars panning over whatever does not
 * fit. Showing and hiding the window, and replacing the root, drive the root's appearance
 * transitions; a root given by unique_ptr is kept in ownedRoot_, any other is only tracked through
 * a QPointer. The keyboard's back keys, as window-wide shortcuts or as key presses nothing else
 * took, go to backKeys::pressBackButtonInFront on the root. makeKeyAndVisible records the window
 * as the key window and fits it into its screen's available area, once before showing and again
 * once the frame is known.
 */
#include "ui/Window.h"

#include "ui/Application.h"
#include "ui/BackKeys.h"
#include "ui/ViewController.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace ui {

namespace {

// A function-local static, made on first use; the QPointer turns null by itself when that window
// is deleted, so keyWindow never answers a deleted window.
QPointer<Window> &currentKeyWindow()
{
    static QPointer<Window> window;
    return window;
}

} // namespace

Window::Window(QWidget *parent)
    : ContainerView(parent)
    , verticalBar_(new QScrollBar(Qt::Vertical, this))
    , horizontalBar_(new QScrollBar(Qt::Horizontal, this))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Starts at the idiom's full minimum; fitIntoAvailableScreenArea may lower it when the screen
    // has less room.
    setMinimumSize(layoutMinimum());
    resize(mainScreenBounds().size());
    setBackgroundColor(Qt::black);
    for (QScrollBar *bar : {verticalBar_, horizontalBar_}) {
        bar->hide();
        bar->setFocusPolicy(Qt::NoFocus);
        // Any scroll moves the root's view, since layoutRoot places it at the negated scroll
        // values.
        connect(bar, &QScrollBar::valueChanged, this, [this] { layoutRoot(); });
    }
    // One shortcut per window, so nested navigation controllers never make it ambiguous.
    for (const QKeySequence &keys : backKeys::backShortcuts()) {
        auto *back = new QShortcut(keys, this);
        // The window context makes the keys work wherever focus is inside this window, not only on
        // the window widget itself.
        back->setContext(Qt::WindowShortcut);
        connect(back, &QShortcut::activated, this, [this] { goBack(); });
    }
}

QSize Window::layoutMinimum() const
{
    // With no Application, the layouts fall back to the phone idiom's minimum.
    const Application *application = Application::shared();
    return minimumScreenSize(application ? application->userInterfaceIdiom() : UserInterfaceIdiom::Phone);
}

QSize Window::rootLayoutSize() const
{
    // Each dimension is taken separately: a 1000 by 400 window on the phone gives 1000 by 480, so
    // only the height overflows and scrolls.
    return size().expandedTo(layoutMinimum());
}

void Window::fitIntoAvailableScreenArea()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The window manager's frame, once the window has one, takes its share of the room.
    const QSize frame = isVisible() ? (frameGeometry().size() - size()).expandedTo(QSize(0, 0)) : QSize(0, 0);
    // frame is the window manager's decoration size once the window is visible and zero before;
    // room is the available area less that frame, never below 1 by 1.
    const QSize room = (available.size() - frame).expandedTo(QSize(1, 1));
    // Lowering the minimum to the room lets a small screen hold the window; for a phone layout in
    // an available area of 1000 by 400 with no frame, the minimum becomes 320 by 400.
    setMinimumSize(layoutMinimum().boundedTo(room));
    QSize fitted = size().boundedTo(room);
    // A window too short for its layouts scrolls; it is made wider by the scroll bar where it can
    // be, so the layouts keep their whole width beside it.
    if (fitted.height() < layoutMinimum().height() && fitted.width() <= layoutMinimum().width())
        fitted.setWidth(std::min(room.width(), layoutMinimum().width() + verticalBar_->sizeHint().width()));
    // Continuing that example: fitted is 320 by 400, shorter than 480 and no wider than 320, so
    // its width becomes 320 plus the scroll bar's hinted width, capped at 1000, leaving the layout
    // its 320 beside the bar.
    resize(fitted);
    const QRect outer(frameGeometry().topLeft(), fitted + frame);
    // Clamps the outer rectangle, frame included, into the available area; the max keeps the upper
    // bound at least at the left or top edge, so a window larger than the area is pinned there
    // instead of handing std::clamp an inverted range.
    const int x = std::clamp(outer.x(), available.left(), std::max(available.left(), available.right() + 1 - outer.width()));
    const int y = std::clamp(outer.y(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height()));
    move(x, y);
}

Window::~Window()
{
    // The view is handed back before the root is told it disappeared; a root already deleted has
    // left root_ null and is skipped.
    if (root_ && root_->isViewLoaded())
        release(root_->view());
    // A root that never appeared, or already disappeared, gets no callbacks here.
    if (root_ && root_->appearanceState() != ViewController::AppearanceState::Disappeared) {
        root_->beginAppearanceTransition(false, false);
        root_->endAppearanceTransition();
    }
}

QSize Window::screenSize(UserInterfaceIdiom idiom)
{
    return idiom == UserInterfaceIdiom::Pad ? QSize(768, 1024) : QSize(320, 568);
}

QSize Window::minimumScreenSize(UserInterfaceIdiom idiom)
{
    return idiom == UserInterfaceIdiom::Pad ? QSize(768, 600) : QSize(320, 480);
}

QRect Window::mainScreenBounds()
{
    const Application *application = Application::shared();
    const UserInterfaceIdiom idiom = application ? application->userInterfaceIdiom() : UserInterfaceIdiom::Phone;
    return QRect(QPoint(0, 0), screenSize(idiom));
}

Window *Window::keyWindow()
{
    return currentKeyWindow();
}

ViewController *Window::rootViewController() const
{
    return root_;
}

void Window::setRootViewController(ViewController *root)
{
    if (root == root_)
        return;
    const bool onScreen = isVisible();
    ViewController *previous = root_;
    // The outgoing owned root is moved into a local, so it stays alive through its disappearance
    // calls and is deleted only when this method returns.
    std::unique_ptr<ViewController> previousOwned = std::move(ownedRoot_);
    // Transitions run only while the window is on screen; both begin before the views are swapped
    // and both end after, so each screen gets its will callback before its did callback.
    if (onScreen && previous)
        previous->beginAppearanceTransition(false, false);
    if (onScreen && root)
        root->beginAppearanceTransition(true, false);
    if (previous && previous->isViewLoaded())
        release(previous->view());
    root_ = root;
    if (root) {
        // view() loads the view if needed; layoutRoot then gives it the layout size and the
        // current scroll offset.
        host(root->view());
        layoutRoot();
    }
    if (onScreen && previous)
        previous->endAppearanceTransition();
    if (onScreen && root)
        root->endAppearanceTransition();
}

void Window::setRootViewController(std::unique_ptr<ViewController> root)
{
    // The raw-pointer overload runs first and moves any previous owned root out; only afterwards
    // is the new one stored, so that call cannot delete it.
    ViewController *screen = root.get();
    setRootViewController(screen);
    ownedRoot_ = std::move(root);
}

QColor Window::backgroundColor() const
{
    return backgroundColor_;
}

void Window::setBackgroundColor(const QColor &color)
{
    backgroundColor_ = color;
    // Auto-fill makes Qt paint the palette's Window role behind the children, so the colour shows
    // wherever the root's view leaves the window uncovered.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
}

void Window::makeKeyAndVisible()
{
    currentKeyWindow() = this;
    const bool wasVisible = isVisible();
    if (!wasVisible)
        fitIntoAvailableScreenArea();
    show();
    // The frame the window manager puts round a new window is known only once it is shown; a size
    // given meanwhile by the application stands.
    if (!wasVisible) {
        // Captures the size set now; if nothing resized the window before the event loop runs
        // this, it is fitted again, this time counting the frame that showing gave it.
        QTimer::singleShot(0, this, [this, fitted = size()] {
            if (size() == fitted)
                fitIntoAvailableScreenArea();
        });
    }
}

bool Window::isKeyWindow() const
{
    return currentKeyWindow() == this;
}

void Window::showEvent(QShowEvent *event)
{
    ContainerView::showEvent(event);
    // Each show or hide runs a complete, unanimated transition on the root at once.
    if (root_) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

void Window::hideEvent(QHideEvent *event)
{
    ContainerView::hideEvent(event);
    if (root_) {
        root_->beginAppearanceTransition(false, false);
        root_->endAppearanceTransition();
    }
}

void Window::wheelEvent(QWheelEvent *event)
{
    // A wheel the root's own views left alone scrolls a window too small for its layouts.
    QScrollBar *bar = event->angleDelta().y() != 0 ? verticalBar_ : horizontalBar_;
    // A wheel with any vertical movement goes to the vertical bar, otherwise to the horizontal
    // one; a hidden bar means nothing overflows on that axis, so the event goes to the base class
    // instead.
    if (bar->isVisible())
        QCoreApplication::sendEvent(bar, event);
    else
        ContainerView::wheelEvent(event);
}

void Window::keyPressEvent(QKeyEvent *event)
{
    // Only what every view on the way up left alone gets here.
    if (backKeys::isBackKeyLeftOver(*event) && goBack())
        return;
    // Back keys that found nothing to go back to fall through to the base handling like any other
    // key.
    ContainerView::keyPressEvent(event);
}

bool Window::goBack()
{
    // False with no root, so the key or shortcut then does nothing further here.
    return root_ && backKeys::pressBackButtonInFront(*root_, *this);
}

void Window::resizeEvent(QResizeEvent *event)
{
    ContainerView::resizeEvent(event);
    layoutRoot();
}

void Window::layoutRoot()
{
    const QSize content = rootLayoutSize();
    // A bar is needed only on an axis where the layout size exceeds the window; its range is the
    // overflow and its page the visible extent, so a 400-high window over a 480-high layout gives
    // a range of 0 to 80.
    const bool tall = content.height() > height();
    const bool wide = content.width() > width();
    const int across = verticalBar_->sizeHint().width();
    const int down = horizontalBar_->sizeHint().height();
    const auto configure = [](QScrollBar *bar, bool needed, int overflow, int page) {
        // Signals are blocked while reconfiguring, since a range change can clamp the value and
        // would otherwise re-enter layoutRoot through valueChanged.
        const QSignalBlocker quiet(bar);
        bar->setRange(0, needed ? overflow : 0);
        bar->setPageStep(page);
        bar->setSingleStep(20);
        bar->setVisible(needed);
    };
    configure(verticalBar_, tall, content.height() - height(), height());
    configure(horizontalBar_, wide, content.width() - width(), width());
    // Each bar is shortened by the other's thickness when both are shown, so they do not overlap
    // in the corner.
    verticalBar_->setGeometry(width() - across, 0, across, height() - (wide ? down : 0));
    horizontalBar_->setGeometry(0, height() - down, width() - (tall ? across : 0), down);
    // An unloaded root view is left alone; setRootViewController lays it out when it loads it.
    if (root_ && root_->isViewLoaded())
        root_->view()->setGeometry(QRect(QPoint(-horizontalBar_->value(), -verticalBar_->value()), content));
    // Raised last so the bars stay stacked above the root's view after it is moved.
    verticalBar_->raise();
    horizontalBar_->raise();
}

} // namespace ui
