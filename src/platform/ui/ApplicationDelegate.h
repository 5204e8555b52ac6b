#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

namespace ui {

class Application;
struct Event;

// What the application object tells the application's own code. Every callback runs on the main
// thread; the defaults do nothing.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool didFinishLaunching(Application &application, const QVariantMap &launchOptions);
    // Another application handed over a URL (a file to import); answers whether it was taken.
    virtual bool openURL(Application &application, const QUrl &url, const QString &sourceApplication,
                         const QVariant &annotation);
    virtual void willResignActive(Application &application);
    virtual void didEnterBackground(Application &application);
    virtual void willEnterForeground(Application &application);
    virtual void didBecomeActive(Application &application);
    virtual void willTerminate(Application &application);
    // A remote-control event that no screen on the responder chain took.
    virtual void remoteControlReceived(const Event &event);
};

} // namespace ui
