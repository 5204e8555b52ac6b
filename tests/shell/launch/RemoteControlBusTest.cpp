/*
 * Drives the application's player through the media-control interface of a now-playing service on
 * a private D-Bus session, and checks that terminating the application saves the store to disk.
 * The fixture's call helper sends one player method and blocks until its reply is back, so each
 * expectation after a call sees the player only after the method has come back.
 */
#include "support/LaunchFixture.h"
#include "support/PrivateSessionBus.h"
#include "support/Wait.h"

#include "shell/ApplicationMain.h"
#include "shell/CoreDataStack.h"

#include "media/NowPlayingService.h"
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/Predicate.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace {

class RemoteControlBusTest : public LaunchFixture {
protected:
    // Sends the named method to the service's player interface with a 5000 ms call timeout. An
    // error reply is reported with the bus's own message. Being a fatal assertion inside a helper,
    // it ends only this helper, not the test that called it.
    void call(QDBusConnection &client, const QString &method)
    {
        const QDBusMessage message = QDBusMessage::createMethodCall(
            media::NowPlayingService::busName, media::NowPlayingService::objectPath,
            media::NowPlayingService::playerInterface, method);
        QDBusPendingCall pending = client.asyncCall(message, 5000);
        ASSERT_TRUE(testsupport::waitUntil([&] { return pending.isFinished(); }));
        ASSERT_FALSE(pending.isError()) << pending.error().message().toStdString();
    }
};

TEST_F(RemoteControlBusTest, TheDesktopsMediaKeysDriveThePlayerThroughTheDelegate)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    launch();
    media::NowPlayingService service;
    // Joins the service to the launched application. The expectations below read the fixture's
    // player, so the bus calls have to reach it through this link.
    connectRemoteControls(service, *application);
    ASSERT_TRUE(service.start());
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "remote-control-test-client");
    ASSERT_TRUE(client.isConnected());

    // Starting from playing makes the two toggles below read as pause, then resume.
    player.playing = true;
    call(client, "PlayPause");
    EXPECT_FALSE(player.playing) << "the first toggle pauses";
    call(client, "PlayPause");
    EXPECT_TRUE(player.playing) << "the second toggle resumes";
    // Cleared so the list holds only what Stop, Next and Previous add: stop, then forward for Next
    // and backward for Previous.
    player.calls.clear();
    call(client, "Stop");
    EXPECT_EQ(player.calls, QStringList{"stop"});
    EXPECT_FALSE(player.playing) << "stop stops";
    call(client, "Next");
    call(client, "Previous");
    EXPECT_EQ(player.calls, (QStringList{"stop", "forward", "backward"}));
    // Drops the connection by the name it was opened under.
    QDBusConnection::disconnectFromBus("remote-control-test-client");
}

TEST_F(RemoteControlBusTest, TerminatingSavesTheStore)
{
    launch();
    store::ManagedObjectContext *context = delegate->managedObjectContext();
    ASSERT_NE(context, nullptr);
    // setValueForKey reports whether it succeeded. The unsaved insert is what terminate has to
    // write.
    ASSERT_TRUE(context->insertNewObject("Genre")->setValueForKey(QStringLiteral("Saved At The End"), "name"));
    ASSERT_TRUE(context->hasChanges());
    application->terminate();
    EXPECT_FALSE(context->hasChanges());
    // In the file, read through a connection of its own: a save that failed and rolled back also
    // leaves the context without changes.
    CoreDataStack onDisk;
    const store::FetchRequest saved("Genre", store::Predicate::equal("name", QStringLiteral("Saved At The End")));
    EXPECT_EQ(onDisk.managedObjectContext()->countForFetchRequest(saved), 1);
}

} // namespace
