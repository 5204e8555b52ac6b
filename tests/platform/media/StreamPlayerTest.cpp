/*
 * Drives a StreamPlayer against a local fake HTTP server and checks what it reports through its
 * signals and getters. The first test sends an MP3 body in slow pieces and expects the buffered
 * fraction to climb in order to 1.0 and the status to settle on ReadyToPlay. The second test gives
 * addresses that cannot be played and expects each to end in Failed. Each such address must give
 * one status report, an error text and nothing buffered.
 */
#include "media/StreamPlayer.h"

#include "support/FakeHttpServer.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using media::StreamPlayer;
using testsupport::FakeHttpServer;
using testsupport::FakeResponse;
using testsupport::waitUntil;

namespace {

TEST(StreamPlayerTest, WhatArrivedIsTheBufferedPartOfTheFile)
{
    FakeHttpServer server;
    const QByteArray song = testsupport::Mp3Fixture::audioFrames(20);
    FakeResponse trickle = FakeResponse::text(song, "audio/mpeg");
    // Chunks of an eighth of the body with 100 ms pauses spread the arrival over roughly 0.8 s, so
    // fractions between 0.1 and 0.9 have time to be reported.
    trickle.chunkSize = int(song.size() / 8);
    trickle.chunkPauseMs = 100;
    server.route("/song.mp3", trickle);

    StreamPlayer player(server.url("/song.mp3"));
    QList<double> fractions;
    QObject::connect(&player, &StreamPlayer::bufferedChanged, [&](double fraction) { fractions << fraction; });
    ASSERT_TRUE(waitUntil([&] { return !fractions.isEmpty() && fractions.last() == 1.0; }, 10000));
    EXPECT_TRUE(std::any_of(fractions.begin(), fractions.end(), [](double f) { return f > 0.1 && f < 0.9; }))
        << "the part grows while the body arrives";
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    ASSERT_TRUE(waitUntil([&] { return player.status() != StreamPlayer::Status::Unknown; }, 10000));
    EXPECT_EQ(player.status(), StreamPlayer::Status::ReadyToPlay);
}

TEST(StreamPlayerTest, AddressesAndAnswersThatCannotBePlayedFail)
{
    FakeHttpServer server;
    server.route("/gone.mp3", FakeResponse::text("not here", "text/plain", 404));
    for (const QUrl &url : {server.url("/gone.mp3"), QUrl("file:///etc/passwd"), QUrl("ftp://127.0.0.1/a.mp3"),
                            FakeHttpServer::refusedUrl("/a.mp3")}) {
        StreamPlayer player(url);
        int reports = 0;
        QObject::connect(&player, &StreamPlayer::statusChanged, [&] { ++reports; });
        // The handler is connected only after the constructor returns, so zero here, then exactly
        // one report later, shows the Failed report is delivered afterwards and not lost inside
        // construction.
        EXPECT_EQ(reports, 0) << "never from inside the constructor";
        ASSERT_TRUE(waitUntil([&] { return player.status() == StreamPlayer::Status::Failed; }, 10000))
            << url.toString().toStdString();
        EXPECT_TRUE(waitUntil([&] { return reports == 1; }));
        EXPECT_FALSE(player.errorString().isEmpty());
        EXPECT_EQ(player.bufferedFraction(), 0.0);
    }
}

} // namespace
