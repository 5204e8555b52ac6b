#include "ui/ViewController.h"

#include "ui/ContainerView.h"
#include "ui/DialogOverlay.h"
#include "ui/Event.h"
#include "ui/KeyboardFocus.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Window.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPalette>
#include <QWidget>

namespace ui {

namespace {

QPointer<ViewController> &currentFirstResponder()
{
    static QPointer<ViewController> responder;
    return responder;
}

// Covers the whole window the presenter lives in and keeps covering it when the window resizes.
class PresentationOverlay : public ContainerView {
public:
    explicit PresentationOverlay(QWidget *window)
        : ContainerView(window)
    {
        setGeometry(window->rect());
        window->installEventFilter(this);
        raise();
        show();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        ContainerView::resizeEvent(event);
        for (QWidget *hostedWidget : hostedWidgets())
            hostedWidget->setGeometry(rect());
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

    // Tab walks the controls of the presented screen and never leaves for the window under it,
    // whose controls the screen hides.
    bool focusNextPrevChild(bool next) override
    {
        QWidget *focus = window()->focusWidget();
        QWidget *start = isAncestorOf(focus) ? focus : this;
        QWidget *candidate = start;
        do {
            candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
            if (candidate != this && isAncestorOf(candidate) && (candidate->focusPolicy() & Qt::TabFocus)
                && candidate->isEnabled() && candidate->isVisibleTo(this)) {
                candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        } while (candidate && candidate != start);
        return true;
    }
};

// Tells the screen each time its view changes size.
class LayoutWatcher : public QObject {
public:
    LayoutWatcher(QWidget *view, ViewController *screen)
        : QObject(view)
        , screen_(screen)
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize && screen_)
            screen_->viewDidLayoutSubviews();
        return false;
    }

private:
    QPointer<ViewController> screen_;
};

// How deep the appearance calls of screens inside screens are nested: the focus is settled once,
// by the outermost screen whose appearance ends.
int &appearanceNesting()
{
    static int depth = 0;
    return depth;
}

class NestedAppearanceCall {
public:
    NestedAppearanceCall() : outermost_(appearanceNesting()++ == 0) {}
    ~NestedAppearanceCall() { --appearanceNesting(); }
    NestedAppearanceCall(const NestedAppearanceCall &) = delete;
    NestedAppearanceCall &operator=(const NestedAppearanceCall &) = delete;
    bool outermost() const { return outermost_; }

private:
    bool outermost_;
};

// The focus as it was when each screen began to appear.
QHash<const ViewController *, QPointer<QWidget>> &focusBeforeAppearing()
{
    static QHash<const ViewController *, QPointer<QWidget>> focus;
    return focus;
}

// The dialog that the focus is on or inside, or null.
DialogOverlay *dialogHolding(QWidget *focus)
{
    for (QWidget *holder = focus; holder; holder = holder->parentWidget()) {
        if (auto *dialog = qobject_cast<DialogOverlay *>(holder))
            return dialog;
    }
    return nullptr;
}

// A screen that has come on screen takes the keyboard with its first table, so the arrow keys work
// without a Tab first; but focus that the change of screens left where it was (on a segmented
// control, say, that switched the screens) or that the screen placed itself stays.
void settleKeyboardFocus(const ViewController &screen, QWidget &view)
{
    const QPointer<QWidget> before = focusBeforeAppearing().take(&screen);
    // The window's own focus, which it gets back when it becomes active if it is not yet.
    QWidget *focus = view.window()->focusWidget();
    if (keyboardFocus::isInside(focus, view))
        return;
    if (focus && focus == before && focus->isVisible() && focus->window() == view.window())
        return;
    // A dialog that came up with the screen keeps the keyboard.
    if (dialogHolding(focus))
        return;
    keyboardFocus::focusFirstTable(view);
}

// A presented screen covers the whole window, so the keyboard goes into it and no key reaches the
// screens under it: what the screen chose as it appeared stays, and so does a dialog that came up
// with it (not the one whose button presented it, which is on its way out); else its first list,
// else its first control, else the cover itself, which leaves every key to the window.
void takeKeyboard(QWidget &view, QWidget &cover, const DialogOverlay *presentingDialog)
{
    QWidget *focus = view.window()->focusWidget();
    if (keyboardFocus::isInside(focus, view))
        return;
    if (const DialogOverlay *dialog = dialogHolding(focus); dialog && dialog != presentingDialog)
        return;
    if (keyboardFocus::focusFirstTable(view))
        return;
    if (QWidget *first = keyboardFocus::firstField(view)) {
        first->setFocus(Qt::OtherFocusReason);
        return;
    }
    cover.setFocus(Qt::OtherFocusReason);
}

// A dismissed screen gives the keyboard back to what had it before the screen came, when that is
// still on show; focus that went on to a dialog meanwhile stays there.
void returnKeyboard(const QPointer<QWidget> &before, QWidget *window)
{
    if (!before || !window || !before->isVisible() || before->window() != window)
        return;
    if (dialogHolding(window->focusWidget()))
        return;
    before->setFocus(Qt::OtherFocusReason);
}

} // namespace

struct ViewController::Presentation {
    QPointer<ViewController> presented;
    bool owned = false;
    // A child of the window, which may have gone first (at quit) and taken the overlay with it.
    QPointer<PresentationOverlay> overlay;
    QPointer<ViewController> coveredRoot;
    // What had the keyboard before the screen came, and gets it back when the screen goes; a
    // dialog whose button presented the screen hands on what it had before.
    QPointer<QWidget> focusBefore;
    QPointer<DialogOverlay> presentingDialog;
    QPointer<QWidget> window;

    Presentation() = default;
    Presentation(const Presentation &) = delete;
    Presentation &operator=(const Presentation &) = delete;
    ~Presentation() { delete overlay.data(); }
};

ViewController::ViewController(QObject *parent)
    : QObject(parent)
    , navigationItem_(new NavigationItem(this))
{
}

ViewController::~ViewController()
{
    focusBeforeAppearing().remove(this);
    if (presentation_) {
        if (presentation_->presented)
            presentation_->presented->presenting_ = nullptr;
        presentation_.reset();
    }
    // A presented screen that goes takes its cover off the window with it.
    if (presenting_)
        presenting_->finishPresentation(false, {});
    for (const auto &child : children_) {
        if (child) {
            child->parent_ = nullptr;
            if (child->appearance_ != AppearanceState::Disappeared) {
                child->beginAppearanceTransition(false, false);
                child->endAppearanceTransition();
            }
        }
    }
    children_.clear();
    if (parent_)
        parent_->detachChild(this);
    delete view_;
}

QWidget *ViewController::view()
{
    if (!view_) {
        loadView();
        if (!view_)
            setView(new QWidget);
        viewDidLoad();
    }
    return view_;
}

bool ViewController::isViewLoaded() const
{
    return !view_.isNull();
}

void ViewController::loadView()
{
    auto *plain = new QWidget;
    plain->setAutoFillBackground(true);
    QPalette palette = plain->palette();
    palette.setColor(QPalette::Window, Qt::white);
    plain->setPalette(palette);
    plain->resize(Window::mainScreenBounds().size());
    setView(plain);
}

void ViewController::setView(QWidget *view)
{
    if (view_ == view)
        return;
    delete view_;
    view_ = view;
    if (view_)
        new LayoutWatcher(view_, this);
}

QString ViewController::title() const
{
    return title_;
}

void ViewController::setTitle(const QString &title)
{
    title_ = title;
    navigationItem_->setTitle(title);
}

NavigationItem *ViewController::navigationItem() const
{
    return navigationItem_;
}

ViewController *ViewController::parentViewController() const
{
    return parent_;
}

QList<ViewController *> ViewController::childViewControllers() const
{
    QList<ViewController *> children;
    for (const auto &child : children_) {
        if (child)
            children.append(child);
    }
    return children;
}

void ViewController::addChildViewController(ViewController *child)
{
    if (!child || child == this || child->parent_ == this)
        return;
    child->removeFromParentViewController();
    attachChild(child);
}

void ViewController::removeFromParentViewController()
{
    if (parent_)
        parent_->detachChild(this);
}

NavigationController *ViewController::navigationController() const
{
    return nearestAncestor<NavigationController>();
}

void ViewController::attachChild(ViewController *child)
{
    child->parent_ = this;
    children_.append(child);
}

void ViewController::detachChild(ViewController *child)
{
    if (!children_.contains(child))
        return;
    children_.removeAll(child);
    child->parent_ = nullptr;
    childRemoved(child);
}

void ViewController::childRemoved(ViewController *child)
{
    Q_UNUSED(child);
}

QList<ViewController *> ViewController::childrenInView() const
{
    QList<ViewController *> shown;
    if (!view_)
        return shown;
    for (ViewController *child : childViewControllers()) {
        if (child->isViewLoaded() && view_->isAncestorOf(child->view_))
            shown.append(child);
    }
    return shown;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    const bool alreadyThere = appearing
        ? (appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared)
        : (appearance_ == AppearanceState::Disappearing || appearance_ == AppearanceState::Disappeared);
    if (alreadyThere)
        return;
    const NestedAppearanceCall call;
    view();
    if (appearing && call.outermost())
        focusBeforeAppearing().insert(this, QApplication::focusWidget());
    transitionAnimated_ = animated;
    appearance_ = appearing ? AppearanceState::Appearing : AppearanceState::Disappearing;
    if (appearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
    for (ViewController *child : childrenInView())
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    const NestedAppearanceCall call;
    if (appearance_ == AppearanceState::Appearing) {
        appearance_ = AppearanceState::Appeared;
        viewDidAppear(transitionAnimated_);
    } else if (appearance_ == AppearanceState::Disappearing) {
        appearance_ = AppearanceState::Disappeared;
        viewDidDisappear(transitionAnimated_);
    } else {
        return;
    }
    for (ViewController *child : childViewControllers())
        child->endAppearanceTransition();
    if (call.outermost() && appearance_ == AppearanceState::Appeared && view_)
        settleKeyboardFocus(*this, *view_);
}

ViewController::AppearanceState ViewController::appearanceState() const
{
    return appearance_;
}

void ViewController::viewDidLoad() {}
void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}

void ViewController::viewDidLayoutSubviews() {}

ViewController *ViewController::rootAncestor()
{
    ViewController *root = this;
    while (root->parent_)
        root = root->parent_;
    return root;
}

void ViewController::presentViewController(ViewController *screen, bool animated,
                                           std::function<void()> completion)
{
    if (!screen || screen == this || presentation_ || screen->presenting_)
        return;
    screen->removeFromParentViewController();
    presentation_ = std::make_unique<Presentation>();
    presentation_->presented = screen;
    screen->presenting_ = this;

    ViewController *root = rootAncestor();
    if (root->appearance_ == AppearanceState::Appeared)
        presentation_->coveredRoot = root;
    QWidget *window = view()->window();
    presentation_->window = window;
    presentation_->focusBefore = window->focusWidget();
    if (DialogOverlay *dialog = dialogHolding(presentation_->focusBefore)) {
        presentation_->presentingDialog = dialog;
        presentation_->focusBefore = dialog->focusBefore();
    }
    presentation_->overlay = new PresentationOverlay(window);

    if (presentation_->coveredRoot)
        presentation_->coveredRoot->beginAppearanceTransition(false, animated);
    screen->beginAppearanceTransition(true, animated);
    screen->view()->setGeometry(presentation_->overlay->rect());
    presentation_->overlay->host(screen->view());
    if (presentation_->coveredRoot)
        presentation_->coveredRoot->endAppearanceTransition();
    screen->endAppearanceTransition();
    // The appearance callbacks may have dismissed the screen already.
    if (presentation_ && presentation_->presented == screen && presentation_->overlay)
        takeKeyboard(*screen->view(), *presentation_->overlay, presentation_->presentingDialog);
    if (completion)
        completion();
}

void ViewController::presentViewController(std::unique_ptr<ViewController> screen, bool animated,
                                           std::function<void()> completion)
{
    if (!screen || presentation_)
        return;
    ViewController *presented = screen.get();
    presentViewController(presented, animated, std::move(completion));
    if (presentation_ && presentation_->presented == presented) {
        presented->setParent(this);
        presentation_->owned = true;
        screen.release();
    }
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    if (presentation_) {
        finishPresentation(animated, std::move(completion));
    } else if (presenting_) {
        presenting_->finishPresentation(animated, std::move(completion));
    }
}

void ViewController::finishPresentation(bool animated, std::function<void()> completion)
{
    std::unique_ptr<Presentation> presentation = std::move(presentation_);
    ViewController *screen = presentation->presented;
    if (screen) {
        screen->beginAppearanceTransition(false, animated);
        if (presentation->coveredRoot)
            presentation->coveredRoot->beginAppearanceTransition(true, animated);
        if (presentation->overlay)
            presentation->overlay->release(screen->view());
        screen->presenting_ = nullptr;
    }
    delete presentation->overlay.data();
    if (screen)
        screen->endAppearanceTransition();
    if (presentation->coveredRoot)
        presentation->coveredRoot->endAppearanceTransition();
    returnKeyboard(presentation->focusBefore, presentation->window);
    if (screen && presentation->owned)
        screen->deleteLater();
    if (completion)
        completion();
}

ViewController *ViewController::presentedViewController() const
{
    return presentation_ ? presentation_->presented.data() : nullptr;
}

ViewController *ViewController::presentingViewController() const
{
    return presenting_;
}

bool ViewController::backKeyPressed()
{
    return false;
}

bool ViewController::canBecomeFirstResponder() const
{
    return false;
}

bool ViewController::becomeFirstResponder()
{
    if (!canBecomeFirstResponder())
        return false;
    currentFirstResponder() = this;
    return true;
}

bool ViewController::resignFirstResponder()
{
    if (currentFirstResponder() == this)
        currentFirstResponder() = nullptr;
    return true;
}

bool ViewController::isFirstResponder() const
{
    return currentFirstResponder() == this;
}

ViewController *ViewController::firstResponder()
{
    return currentFirstResponder();
}

bool ViewController::remoteControlReceived(const Event &event)
{
    Q_UNUSED(event);
    return false;
}

} // namespace ui
