#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace ui {

class NavigationController;
class NavigationItem;
struct Event;

// A screen: a QObject that owns a view built on first use. Containers (navigation controllers,
// the window, presentations) show a screen's view and call its appearance callbacks, but only
// borrow the screen: they never delete what they were given, and they hand the view back
// (unparented) when they stop showing it or go away themselves.
class ViewController : public QObject {
    Q_OBJECT
public:
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    // Builds the view on the first call (loadView, then viewDidLoad) and answers it.
    QWidget *view();
    bool isViewLoaded() const;

    QString title() const;
    // Also titles the navigation item, as the bar shows it.
    void setTitle(const QString &title);
    NavigationItem *navigationItem() const;

    // Containment. A screen has at most one parent; adding it to another parent takes it away
    // from the first.
    ViewController *parentViewController() const;
    QList<ViewController *> childViewControllers() const;
    void addChildViewController(ViewController *child);
    void removeFromParentViewController();
    NavigationController *navigationController() const;
    // The nearest ancestor (parent, its parent, ...) of the given container type, or null.
    template <typename Container>
    Container *nearestAncestor() const
    {
        for (ViewController *ancestor = parentViewController(); ancestor;
             ancestor = ancestor->parentViewController()) {
            if (auto *match = qobject_cast<Container *>(ancestor))
                return match;
        }
        return nullptr;
    }

    // Appearance: containers call these around showing or hiding a screen's view. Each runs the
    // screen's callback once per transition and passes the transition on to the children whose
    // views are inside this screen's view.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    AppearanceState appearanceState() const;

    virtual void viewDidLoad();
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    // After every change of the view's size (and once when it is first laid out), for screens
    // that place their subviews by hand.
    virtual void viewDidLayoutSubviews();

    // Modal presentation over the whole window. A raw pointer is borrowed; a unique_ptr is owned
    // until the screen is dismissed. Dismissing works on the presenter and on the presented one.
    void presentViewController(ViewController *screen, bool animated,
                               std::function<void()> completion = {});
    void presentViewController(std::unique_ptr<ViewController> screen, bool animated,
                               std::function<void()> completion = {});
    void dismissViewController(bool animated, std::function<void()> completion = {});
    ViewController *presentedViewController() const;
    ViewController *presentingViewController() const;
    // The keyboard's ways back (Escape, Alt+Left, ...) on a presented screen that shows no page to
    // go back to: a screen with a way out of its own (a Done button) takes it and answers true.
    // The default has none.
    virtual bool backKeyPressed();

    // The responder: a screen that can become first responder gets the remote-control events
    // first (see Application::sendRemoteControlEvent).
    virtual bool canBecomeFirstResponder() const;
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    static ViewController *firstResponder();
    // Answers whether the event was handled; unhandled events go on up the responder chain.
    virtual bool remoteControlReceived(const Event &event);

protected:
    // Builds the view; the default is a plain white view of the main screen's size. An override
    // hands its view over with setView.
    virtual void loadView();
    void setView(QWidget *view);
    // A container forgets a child that is leaving it (removed, taken by another parent or
    // deleted); the base has already taken the child off the list of children. For a deleted
    // child this runs from the child's destructor: only its ViewController part may be used.
    virtual void childRemoved(ViewController *child);

private:
    void attachChild(ViewController *child);
    void detachChild(ViewController *child);
    QList<ViewController *> childrenInView() const;
    ViewController *rootAncestor();
    void finishPresentation(bool animated, std::function<void()> completion);

    QPointer<QWidget> view_;
    QString title_;
    NavigationItem *navigationItem_;
    QPointer<ViewController> parent_;
    QList<QPointer<ViewController>> children_;
    AppearanceState appearance_ = AppearanceState::Disappeared;
    bool transitionAnimated_ = false;

    struct Presentation;
    std::unique_ptr<Presentation> presentation_;
    QPointer<ViewController> presenting_;
};

} // namespace ui
