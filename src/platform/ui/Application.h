#pragma once

#include "ui/UserInterfaceIdiom.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

namespace ui {

class ApplicationDelegate;
class Window;
struct Event;

// The application object: one per process at a time (a new one may be made after the last one is
// gone, as tests do). It stands beside Qt's own application object, which runs the event loop, and
// carries what the phone platform's application object offers: the delegate and its lifecycle
// calls, the idiom, the status-bar style and keyboard appearance in force, and remote-control
// event delivery.
class Application : public QObject {
    Q_OBJECT
public:
    enum class StatusBarStyle { Default = 0, LightContent = 1 };
    enum class KeyboardAppearance { Default = 0, Dark = 1 };

    explicit Application(UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone, QObject *parent = nullptr);
    ~Application() override;

    // The live application object, or null.
    static Application *shared();

    // The delegate is not owned.
    ApplicationDelegate *delegate() const;
    void setDelegate(ApplicationDelegate *delegate);

    // Starts the application: the delegate's didFinishLaunching, then didBecomeActive. Answers the
    // delegate's answer (true without a delegate).
    bool launch(const QVariantMap &launchOptions = {});
    // Hands a URL from another application to the delegate; answers the delegate's answer.
    bool handOverURL(const QUrl &url, const QString &sourceApplication = {}, const QVariant &annotation = {});
    // The delegate's willTerminate, once; also runs when Qt's event loop is about to quit.
    void terminate();

    UserInterfaceIdiom userInterfaceIdiom() const;

    StatusBarStyle statusBarStyle() const;
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    // The keyboard appearance of text fields.
    KeyboardAppearance keyboardAppearance() const;
    void setKeyboardAppearance(KeyboardAppearance appearance);

    void beginReceivingRemoteControlEvents();
    void endReceivingRemoteControlEvents();
    bool isReceivingRemoteControlEvents() const;
    // While receiving: offers the event to the first responder, then up its chain of parent
    // screens, and then to the delegate. Answers whether anything received it.
    bool sendRemoteControlEvent(const Event &event);

    Window *keyWindow() const;

private:
    void applicationStateChanged(Qt::ApplicationState state);

    UserInterfaceIdiom idiom_;
    ApplicationDelegate *delegate_ = nullptr;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    KeyboardAppearance keyboardAppearance_ = KeyboardAppearance::Default;
    bool receivingRemoteControl_ = false;
    bool terminated_ = false;
    bool active_ = false;
    bool inBackground_ = false;
};

} // namespace ui
