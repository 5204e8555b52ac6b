/*
 * Tests InstanceChannel, through which launches of the program that share a name settle on one
 * running instance and hand their files to it. The decision goes through a lock file
 * (lockFilePath) and a local socket. claim reports whether a launch became the Running instance,
 * HandedOver its files, or got no answer. Several tests start the MELODRIFT_INSTANCE_LAUNCH helper
 * in a separate process. The helper's first output line is "running" when it became the running
 * instance, and the lines after it are the files it received. The running side emits filesReceived
 * with the list of paths, and a launch that handed over can read runningInstanceAnswer.
 */
#include "foundation/InstanceChannel.h"

#include "support/Wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using foundation::InstanceChannel;

namespace {
QString uniqueName()
{
    // A fresh UUID for each test keeps sockets and lock files of other tests and runs apart. Id128
    // gives 32 hex digits with no braces or dashes.
    return "melodrift-test-" + QUuid::createUuid().toString(QUuid::Id128);
}
} // namespace

TEST(InstanceChannelTest, ALaterLaunchHandsItsFilesToTheRunningInstance)
{
    const QString name = uniqueName();
    InstanceChannel running(name);
    // Before listen(), forwarding finds no one and fails within 200 ms.
    EXPECT_FALSE(running.forwardToRunningInstance({"/tmp/a.mp3"}, 200)) << "nobody is listening yet";
    ASSERT_TRUE(running.listen());
    // Each filesReceived emission is recorded. received.at(0).at(0) is the first argument of the
    // first emission.
    QSignalSpy received(&running, &InstanceChannel::filesReceived);

    InstanceChannel later(name);
    // A space and an ampersand must arrive unchanged, and the relative path must arrive absolute.
    ASSERT_TRUE(later.forwardToRunningInstance({"/music/One & Two.mp3", "relative.mp3"}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 1; }));
    const QStringList files = received.at(0).at(0).toStringList();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], "/music/One & Two.mp3");
    EXPECT_TRUE(files[1].startsWith('/')) << "relative paths are made absolute by the sender";
    EXPECT_EQ(later.runningInstanceAnswer(), "") << "an instance that was given no answer tells none";
}

TEST(InstanceChannelTest, TheRunningInstanceAnswersEachLaterLaunchThatHandsItsFilesOver)
{
    const QString name = uniqueName();
    QProcess running;
    // The helper is given the name, its own file, 2 and 0, and "pad window" as the answer it gives
    // to each launch that hands over.
    running.start(QStringLiteral(MELODRIFT_INSTANCE_LAUNCH),
                  {name, QStringLiteral("/music/first.mp3"), "2", "0", QStringLiteral("pad window")});
    // Waits up to 20 seconds for the first line, and stops early if the helper has already exited.
    ASSERT_TRUE(testsupport::waitUntil([&] { return running.canReadLine() || running.state() == QProcess::NotRunning; },
                                       20000));
    ASSERT_EQ(running.readLine().trimmed(), "running");

    for (const QString &file : {QStringLiteral("/music/one.mp3"), QStringLiteral("/music/two.mp3")}) {
        InstanceChannel later(name);
        // This answer belongs to the later launch; it must hear the running helper's answer
        // instead.
        later.setAnswer("not the running one's");
        ASSERT_EQ(later.claim({file}, 5000), InstanceChannel::Claim::HandedOver);
        EXPECT_EQ(later.runningInstanceAnswer(), "pad window") << file.toStdString();
    }
    ASSERT_TRUE(running.waitForFinished(20000));
    // The helper prints the two handed-over files in the order they were sent.
    EXPECT_EQ(QString::fromUtf8(running.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              (QStringList{"/music/one.mp3", "/music/two.mp3"}));
}

TEST(InstanceChannelTest, MalformedMessagesAreIgnored)
{
    const QString name = uniqueName();
    InstanceChannel running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &InstanceChannel::filesReceived);

    // Invalid JSON, an object, and an array with a number among its strings. Only the last yields
    // a signal, carrying just "/ok".
    for (const QByteArray &message : {QByteArray("not json\n"), QByteArray("{\"a\":1}\n"), QByteArray("[1, \"x\", \"/ok\"]\n")}) {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(message);
        socket.waitForBytesWritten(1000);
        // Waits for the channel to close each connection before the next message; the result is
        // not asserted.
        testsupport::waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 1000);
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{"/ok"});
}

// Launches started at the same moment: exactly one becomes the running instance, and every other
// one hands its file to it and ends. Several rounds, since the race is one of timing.
TEST(InstanceChannelTest, LaunchesAtTheSameMomentSettleOnOneRunningInstance)
{
    constexpr int launches = 4;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const QString name = uniqueName();
        // All four helpers are told the same wall-clock moment, 400 ms ahead, so their claims
        // start together once they are up.
        const QString startAt = QString::number(QDateTime::currentMSecsSinceEpoch() + 400);
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < launches; ++i) {
            auto process = std::make_unique<QProcess>();
            process->start(QStringLiteral(MELODRIFT_INSTANCE_LAUNCH),
                           {name, QStringLiteral("/music/%1.mp3").arg(i), QString::number(launches - 1), startAt});
            processes.push_back(std::move(process));
        }
        QStringList running;
        QStringList handedOver;
        QStringList received;
        for (int i = 0; i < launches; ++i) {
            QProcess &process = *processes[static_cast<size_t>(i)];
            ASSERT_TRUE(process.waitForFinished(60000));
            EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
            QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            ASSERT_FALSE(lines.isEmpty());
            const QString file = QStringLiteral("/music/%1.mp3").arg(i);
            // The helper that printed "running" is the winner, and the rest of its lines are the
            // files it received.
            if (lines.takeFirst() == "running") {
                running << file;
                received = lines;
            } else {
                handedOver << file;
            }
        }
        ASSERT_EQ(running.size(), 1) << "launches that became the running instance: " << running.join(' ').toStdString();
        received.sort();
        handedOver.sort();
        // Both lists are sorted first, since the order of hand-offs depends on timing.
        EXPECT_EQ(received, handedOver) << "every other launch handed its file over";
        EXPECT_FALSE(QFile::exists(InstanceChannel::lockFilePath(name))) << "the lock goes with the instance";
    }
}

TEST(InstanceChannelTest, WhatAnInstanceThatDiedLeftBehindIsTakenOver)
{
    const QString name = uniqueName();
    // A running instance killed outright leaves its lock and its socket name behind.
    QProcess crashed;
    crashed.start(QStringLiteral(MELODRIFT_INSTANCE_LAUNCH), {name, QStringLiteral("/music/first.mp3"), "1", "0"});
    ASSERT_TRUE(testsupport::waitUntil([&] { return crashed.canReadLine() || crashed.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(crashed.readLine().trimmed(), "running");
    // Killing the process gives it no chance to clean up, so its lock file and its socket file in
    // the temp folder are still there.
    crashed.kill();
    ASSERT_TRUE(crashed.waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(InstanceChannel::lockFilePath(name)));
    ASSERT_TRUE(QFile::exists(QDir(QDir::tempPath()).filePath(name)));

    InstanceChannel channel(name);
    // A fresh channel takes over the stale lock and socket name and becomes the running instance.
    ASSERT_EQ(channel.claim({}, 2000), InstanceChannel::Claim::Running);
    QSignalSpy received(&channel, &InstanceChannel::filesReceived);
    InstanceChannel later(name);
    // A launch after it hands its file to the new instance, which proves the taken-over socket is
    // listening.
    ASSERT_EQ(later.claim({"/music/later.mp3"}, 2000), InstanceChannel::Claim::HandedOver);
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{"/music/later.mp3"});
}

// A holder of the lock that never answers keeps a later launch from running beside it.
TEST(InstanceChannelTest, ALaterLaunchNeverRunsBesideAnInstanceThatDoesNotAnswer)
{
    const QString name = uniqueName();
    // A lock held by the test itself stands for an instance that holds the lock but has no socket.
    QLockFile holder(InstanceChannel::lockFilePath(name));
    ASSERT_TRUE(holder.tryLock(0));
    InstanceChannel later(name);
    // Within 300 ms the claim comes back Unanswered. listen() fails too, and the probe finds no
    // server under the name.
    EXPECT_EQ(later.claim({"/music/a.mp3"}, 300), InstanceChannel::Claim::Unanswered);
    EXPECT_FALSE(later.listen());
    QLocalSocket probe;
    probe.connectToServer(name);
    EXPECT_FALSE(probe.waitForConnected(200)) << "the later launch opened no channel";
}

// The running instance answers from its event loop, which a loaded machine may hold up for longer
// than one hand-off attempt lasts: the launch that handed its files over still hears the answer.
TEST(InstanceChannelTest, ALaterLaunchWaitsForAnAnswerThatComesLateAfterTheHandOver)
{
    const QString name = uniqueName();
    QLockFile holder(InstanceChannel::lockFilePath(name));
    ASSERT_TRUE(holder.tryLock(0));
    // A plain QLocalServer plays the running instance, so the test decides when the answer is
    // written.
    QLocalServer running;
    ASSERT_TRUE(running.listen(name));

    InstanceChannel later(name);
    std::atomic<bool> returned = false;
    InstanceChannel::Claim claimed = InstanceChannel::Claim::Unanswered;
    // claim blocks until it has an answer or runs out of time, so it runs on its own thread while
    // this thread serves the socket.
    std::thread launch([&] {
        claimed = later.claim({"/music/late.mp3"}, 5000);
        returned = true;
    });

    ASSERT_TRUE(running.waitForNewConnection(10000));
    QLocalSocket *socket = running.nextPendingConnection();
    ASSERT_NE(socket, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return socket->canReadLine(); }, 10000));
    // A hand-off is one line holding a JSON array of the paths.
    EXPECT_EQ(socket->readLine().trimmed(), R"(["/music/late.mp3"])");

    // The answer is held back well past the length of one attempt; the launch is still listening.
    const QDeadlineTimer held(1200);
    testsupport::waitUntil([&] { return held.hasExpired(); }, 2000);
    EXPECT_FALSE(returned) << "the launch stopped waiting for the answer";
    // The answer is one newline-terminated line of text.
    socket->write("pad window\n");
    socket->flush();
    // returned is atomic because the launch thread writes it while this thread reads it.
    testsupport::waitUntil([&] { return returned.load(); }, 10000);
    launch.join();
    EXPECT_EQ(claimed, InstanceChannel::Claim::HandedOver);
    EXPECT_EQ(later.runningInstanceAnswer(), "pad window");
}
