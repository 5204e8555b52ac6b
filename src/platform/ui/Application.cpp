/*
 * Keeps the one live application object in a guarded static pointer and turns Qt's quit signal and
 * application-state changes into the delegate's lifecycle calls. The constructor registers the
 * object and connects to whichever Qt application objects exist. launch, handOverURL and terminate
 * are called by the program, while applicationStateChanged is driven by Qt. Three flags,
 * terminated_, active_ and inBackground_, stop delegate calls from repeating: active and
 * background calls come only on a real change, and no lifecycle call follows terminate.
 * Remote-control events go up the responder chain of screens before the delegate sees them.
 */
#include "ui/Application.h"

#include "ui/ApplicationDelegate.h"
#include "ui/Event.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

namespace ui {

namespace {

QPointer<Application> &liveApplication()
{
    // A QPointer becomes null by itself when the object it tracks is destroyed, so shared() never
    // answers a dead object.
    static QPointer<Application> application;
    return application;
}

} // namespace

Application::Application(UserInterfaceIdiom idiom, QObject *parent)
    : QObject(parent)
    , idiom_(idiom)
{
    // In debug builds a second object made while one lives trips the assertion. Q_ASSERT_X does
    // nothing in release builds, so there the newer object takes over the slot.
    Q_ASSERT_X(!liveApplication(), "ui::Application", "only one application object at a time");
    liveApplication() = this;
    // Either Qt application object may be absent; the matching connection is then skipped.
    if (QCoreApplication *core = QCoreApplication::instance())
        connect(core, &QCoreApplication::aboutToQuit, this, &Application::terminate);
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &Application::applicationStateChanged);
}

Application::~Application()
{
    // The slot is cleared only if it still points here, so destroying an older object does not
    // unregister a newer one.
    if (liveApplication() == this)
        liveApplication() = nullptr;
}

Application *Application::shared()
{
    return liveApplication();
}

ApplicationDelegate *Application::delegate() const
{
    return delegate_;
}

void Application::setDelegate(ApplicationDelegate *delegate)
{
    delegate_ = delegate;
}

bool Application::launch(const QVariantMap &launchOptions)
{
    // Without a delegate the launch counts as accepted. active_ is set after didFinishLaunching,
    // so a later ApplicationActive state from Qt does not call didBecomeActive a second time.
    const bool answer = delegate_ ? delegate_->didFinishLaunching(*this, launchOptions) : true;
    active_ = true;
    if (delegate_)
        delegate_->didBecomeActive(*this);
    return answer;
}

bool Application::handOverURL(const QUrl &url, const QString &sourceApplication, const QVariant &annotation)
{
    // With no delegate the URL is refused and false is answered.
    return delegate_ && delegate_->openURL(*this, url, sourceApplication, annotation);
}

void Application::terminate()
{
    // Absorbs the second call when an explicit terminate is followed by Qt's aboutToQuit.
    if (terminated_)
        return;
    terminated_ = true;
    if (delegate_)
        delegate_->willTerminate(*this);
}

void Application::applicationStateChanged(Qt::ApplicationState state)
{
    // After terminate no lifecycle call reaches the delegate. Without a delegate the flags are
    // left unchanged too.
    if (!delegate_ || terminated_)
        return;
    // On becoming active, a return from the background comes first, then didBecomeActive if the
    // object was not already active. For example, Hidden then Active gives willEnterForeground,
    // then didBecomeActive.
    if (state == Qt::ApplicationActive) {
        if (inBackground_)
            delegate_->willEnterForeground(*this);
        inBackground_ = false;
        if (!active_)
            delegate_->didBecomeActive(*this);
        active_ = true;
        return;
    }
    // Any other state resigns active once. Only Hidden or Suspended also enter the background,
    // once until the next Active. For example, Inactive then Hidden gives willResignActive, then
    // didEnterBackground.
    if (active_)
        delegate_->willResignActive(*this);
    active_ = false;
    if ((state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) && !inBackground_) {
        inBackground_ = true;
        delegate_->didEnterBackground(*this);
    }
}

UserInterfaceIdiom Application::userInterfaceIdiom() const
{
    return idiom_;
}

Application::StatusBarStyle Application::statusBarStyle() const
{
    return statusBarStyle_;
}

void Application::setStatusBarStyle(StatusBarStyle style, bool animated)
{
    Q_UNUSED(animated);
    statusBarStyle_ = style;
}

Application::KeyboardAppearance Application::keyboardAppearance() const
{
    return keyboardAppearance_;
}

void Application::setKeyboardAppearance(KeyboardAppearance appearance)
{
    keyboardAppearance_ = appearance;
}

void Application::beginReceivingRemoteControlEvents()
{
    receivingRemoteControl_ = true;
}

void Application::endReceivingRemoteControlEvents()
{
    receivingRemoteControl_ = false;
}

bool Application::isReceivingRemoteControlEvents() const
{
    return receivingRemoteControl_;
}

bool Application::sendRemoteControlEvent(const Event &event)
{
    if (!receivingRemoteControl_)
        return false;
    // Walks from the first responder up through parent view controllers; the first one that
    // answers true ends the walk.
    for (ViewController *responder = ViewController::firstResponder(); responder;
         responder = responder->parentViewController()) {
        if (responder->remoteControlReceived(event))
            return true;
    }
    // Once the delegate is reached, the event counts as received whatever the delegate does with
    // it.
    if (!delegate_)
        return false;
    delegate_->remoteControlReceived(event);
    return true;
}

Window *Application::keyWindow() const
{
    return Window::keyWindow();
}

} // namespace ui
