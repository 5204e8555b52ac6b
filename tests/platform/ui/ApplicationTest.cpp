/*
 * Checks Application, the shared instance of which at most one lives at a time, along with its
 * delegate lifecycle, the routing of remote-control events and Window. RecordingDelegate logs each
 * lifecycle call by name and keeps the remote events that reach it. PlayerScreen can become first
 * responder and its takes flag decides whether it keeps an event. ContainerThatTakesEvents keeps
 * every event it sees. Remote events are offered to the first responder, then to its parents, then
 * to the delegate, and only while the application is receiving them. The Window tests cover screen
 * size by idiom, key status, root replacement and root ownership.
 */
#include "ui/Application.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Event.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <QStringList>

#include <gtest/gtest.h>

using ui::Application;
using ui::Event;

namespace {

// Logs the lifecycle calls in the order they arrive, so tests can compare the whole sequence at
// once.
class RecordingDelegate : public ui::ApplicationDelegate {
public:
    QStringList calls;
    QList<Event> events;

    bool didFinishLaunching(Application &application, const QVariantMap &) override
    {
        calls << "didFinishLaunching";
        // Remote events start flowing only from here on. Before launch, sendRemoteControlEvent
        // returns false.
        application.beginReceivingRemoteControlEvents();
        return true;
    }
    bool openURL(Application &, const QUrl &url, const QString &, const QVariant &) override
    {
        calls << "openURL " + url.toString();
        return true;
    }
    void didBecomeActive(Application &) override { calls << "didBecomeActive"; }
    void willTerminate(Application &) override { calls << "willTerminate"; }
    void remoteControlReceived(const Event &event) override { events << event; }
};

class PlayerScreen : public ui::ViewController {
public:
    // True keeps each event; false lets it go on along the chain.
    bool takes = true;
    QList<Event> events;

    // Without this, becomeFirstResponder would not succeed and the player would get no events.
    bool canBecomeFirstResponder() const override { return true; }
    bool remoteControlReceived(const Event &event) override
    {
        events << event;
        return takes;
    }
};

class ContainerThatTakesEvents : public ui::NavigationController {
public:
    int received = 0;
    bool remoteControlReceived(const Event &) override
    {
        ++received;
        return true;
    }
};

// Builds a remote-control event with the given subtype.
Event remote(Event::Subtype subtype)
{
    return Event{Event::Type::RemoteControl, subtype};
}

} // namespace

// shared() is null without an instance, points at the live one, and is null again after
// destruction. The three rounds show that a new instance can start after the old one is gone.
TEST(Application, OneAtATimeAndAgainAfterwards)
{
    EXPECT_EQ(Application::shared(), nullptr);
    for (int round = 0; round < 3; ++round) {
        Application application;
        EXPECT_EQ(Application::shared(), &application);
    }
    EXPECT_EQ(Application::shared(), nullptr);
}

TEST(Application, RunsTheDelegatesLifecycle)
{
    RecordingDelegate delegate;
    Application application;
    application.setDelegate(&delegate);
    // launch() calls didFinishLaunching and then didBecomeActive, in that order.
    EXPECT_TRUE(application.launch());
    EXPECT_TRUE(application.handOverURL(QUrl::fromLocalFile("/tmp/song.mp3")));
    application.terminate();
    // A second terminate adds nothing: willTerminate appears once in the log.
    application.terminate();
    EXPECT_EQ(delegate.calls, (QStringList{"didFinishLaunching", "didBecomeActive",
                                           "openURL file:///tmp/song.mp3", "willTerminate"}));
}

TEST(Application, RecordsStatusBarStyleAndKeyboardAppearance)
{
    Application application;
    EXPECT_EQ(application.statusBarStyle(), Application::StatusBarStyle::Default);
    EXPECT_EQ(application.keyboardAppearance(), Application::KeyboardAppearance::Default);
    application.setStatusBarStyle(Application::StatusBarStyle::LightContent);
    application.setKeyboardAppearance(Application::KeyboardAppearance::Dark);
    // Both enums are checked as raw values, and both set values are 1.
    EXPECT_EQ(static_cast<int>(application.statusBarStyle()), 1);
    EXPECT_EQ(static_cast<int>(application.keyboardAppearance()), 1);
}

TEST(Application, RemoteEventsGoToTheFirstResponderThenTheDelegate)
{
    RecordingDelegate delegate;
    Application application;
    application.setDelegate(&delegate);
    PlayerScreen player;

    EXPECT_FALSE(application.sendRemoteControlEvent(remote(Event::Subtype::RemoteControlPlay)))
        << "nothing arrives before the application asks for remote controls";
    application.launch();

    application.sendRemoteControlEvent(remote(Event::Subtype::RemoteControlPlay));
    // With no first responder the delegate receives the event.
    ASSERT_EQ(delegate.events.size(), 1) << "no first responder: the delegate gets it";

    ASSERT_TRUE(player.becomeFirstResponder());
    application.sendRemoteControlEvent(remote(Event::Subtype::RemoteControlTogglePlayPause));
    ASSERT_EQ(player.events.size(), 1);
    EXPECT_EQ(player.events.at(0).subtype, Event::Subtype::RemoteControlTogglePlayPause);
    EXPECT_EQ(delegate.events.size(), 1) << "the responder took it";

    // When the player declines, the event still reaches the player and then goes on to the
    // delegate.
    player.takes = false;
    application.sendRemoteControlEvent(remote(Event::Subtype::RemoteControlNextTrack));
    EXPECT_EQ(player.events.size(), 2);
    ASSERT_EQ(delegate.events.size(), 2) << "what the responder leaves goes on to the delegate";
    EXPECT_EQ(delegate.events.at(1).subtype, Event::Subtype::RemoteControlNextTrack);

    ContainerThatTakesEvents container;
    // Pushing the player makes the container its parent. The player still declines, the container
    // keeps the event, and the delegate count stays at 2.
    container.pushViewController(&player, false);
    application.sendRemoteControlEvent(remote(Event::Subtype::RemoteControlPause));
    EXPECT_EQ(container.received, 1) << "the chain runs through the parents";
    EXPECT_EQ(delegate.events.size(), 2);

    player.resignFirstResponder();
    // After resigning and ending remote events, sending reports false again.
    application.endReceivingRemoteControlEvents();
    EXPECT_FALSE(application.sendRemoteControlEvent(remote(Event::Subtype::RemoteControlPlay)));
}

TEST(Window, TakesTheScreenSizeOfTheIdiom)
{
    struct Case {
        ui::UserInterfaceIdiom idiom;
        QSize size;
    };
    // Phone gives 320 by 568 and Pad gives 768 by 1024. The Application built with an idiom sets
    // the main screen bounds, which the window and its root's view take on.
    const Case cases[] = {{ui::UserInterfaceIdiom::Phone, {320, 568}}, {ui::UserInterfaceIdiom::Pad, {768, 1024}}};
    for (const Case &c : cases) {
        Application application(c.idiom);
        ui::Window window;
        ui::ViewController root;
        window.setRootViewController(&root);
        EXPECT_EQ(window.size(), c.size);
        EXPECT_EQ(ui::Window::mainScreenBounds().size(), c.size);
        EXPECT_EQ(root.view()->geometry(), QRect(QPoint(0, 0), c.size));
    }
}

TEST(Window, ShowsItsRootAndBecomesKey)
{
    ui::Window window;
    ui::ViewController root;
    window.setRootViewController(&root);
    window.setBackgroundColor(Qt::white);
    // Setting a root alone does not make it appear; makeKeyAndVisible does.
    EXPECT_EQ(root.appearanceState(), ui::ViewController::AppearanceState::Disappeared);
    window.makeKeyAndVisible();
    EXPECT_TRUE(window.isKeyWindow());
    EXPECT_EQ(ui::Window::keyWindow(), &window);
    EXPECT_EQ(root.appearanceState(), ui::ViewController::AppearanceState::Appeared);
    EXPECT_EQ(window.backgroundColor(), QColor(Qt::white));

    ui::ViewController next;
    window.setRootViewController(&next);
    EXPECT_EQ(root.appearanceState(), ui::ViewController::AppearanceState::Disappeared);
    // A replaced root disappears and its view is detached from the window.
    EXPECT_EQ(root.view()->parentWidget(), nullptr);
    EXPECT_EQ(next.appearanceState(), ui::ViewController::AppearanceState::Appeared);
}

TEST(Window, DeletesAnOwnedRootWithItselfButNotABorrowedOne)
{
    ui::ViewController borrowed;
    QPointer<ui::ViewController> owned;
    {
        ui::Window window;
        auto root = std::make_unique<ui::ViewController>();
        owned = root.get();
        // Passing a unique_ptr gives the window ownership of the root; a raw pointer only lends
        // it.
        window.setRootViewController(std::move(root));
        window.show();
        window.setRootViewController(&borrowed);
        // An owned root is deleted at the moment it is replaced, not when the window goes.
        EXPECT_TRUE(owned.isNull()) << "a replaced owned root goes";
    }
    EXPECT_TRUE(borrowed.isViewLoaded());
    // A borrowed root outlives the window, and its view ends up with no parent.
    EXPECT_EQ(borrowed.view()->parentWidget(), nullptr);
}
