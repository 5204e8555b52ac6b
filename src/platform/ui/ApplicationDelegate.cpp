/*
 * Default delegate behaviour: launching is accepted, handed-over URLs are refused, and every
 * lifecycle and remote-control call does nothing, so a delegate overrides only what it needs.
 */
#include "ui/ApplicationDelegate.h"

namespace ui {

bool ApplicationDelegate::didFinishLaunching(Application &, const QVariantMap &)
{
    return true;
}

// Refusing by default makes Application::handOverURL answer false unless a delegate takes the URL.
bool ApplicationDelegate::openURL(Application &, const QUrl &, const QString &, const QVariant &)
{
    return false;
}

void ApplicationDelegate::willResignActive(Application &) {}
void ApplicationDelegate::didEnterBackground(Application &) {}
void ApplicationDelegate::willEnterForeground(Application &) {}
void ApplicationDelegate::didBecomeActive(Application &) {}
void ApplicationDelegate::willTerminate(Application &) {}
void ApplicationDelegate::remoteControlReceived(const Event &) {}

} // namespace ui
