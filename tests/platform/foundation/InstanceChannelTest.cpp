#include "foundation/InstanceChannel.h"

#include "support/Wait.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

using foundation::InstanceChannel;

namespace {
QString uniqueName()
{
    return "melodrift-test-" + QUuid::createUuid().toString(QUuid::Id128);
}
} // namespace

TEST(InstanceChannelTest, ALaterLaunchHandsItsFilesToTheRunningInstance)
{
    const QString name = uniqueName();
    InstanceChannel running(name);
    EXPECT_FALSE(running.forwardToRunningInstance({"/tmp/a.mp3"}, 200)) << "nobody is listening yet";
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &InstanceChannel::filesReceived);

    InstanceChannel later(name);
    ASSERT_TRUE(later.forwardToRunningInstance({"/music/One & Two.mp3", "relative.mp3"}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 1; }));
    const QStringList files = received.at(0).at(0).toStringList();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], "/music/One & Two.mp3");
    EXPECT_TRUE(files[1].startsWith('/')) << "relative paths are made absolute by the sender";
}

TEST(InstanceChannelTest, MalformedMessagesAreIgnored)
{
    const QString name = uniqueName();
    InstanceChannel running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &InstanceChannel::filesReceived);

    for (const QByteArray &message : {QByteArray("not json\n"), QByteArray("{\"a\":1}\n"), QByteArray("[1, \"x\", \"/ok\"]\n")}) {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(message);
        socket.waitForBytesWritten(1000);
        testsupport::waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 1000);
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{"/ok"});
}
