/*
 * Checks that a DownloadObject whose plain, non-QObject delegate has already been destroyed does
 * not call that delegate when its download ends. Two downloads of a route that never answers share
 * one call counter. Once both requests have reached the server, one delegate is destroyed and both
 * downloads are cancelled, and the counter must end at exactly one call.
 */
#include "catalogue/DownloadNameReservations.h"
#include "catalogue/DownloadObject.h"
#include "catalogue/DownloadObjectDelegate.h"

#include "support/FakeHttpServer.h"
#include "support/Wait.h"

#include "common/SettingsKeys.h"
#include "foundation/Settings.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using testsupport::FakeHttpServer;
using testsupport::FakeResponse;

namespace {

// A delegate that is not a QObject: nothing but its own lifetime can tell that it is gone.
struct PlainDelegate : DownloadObjectDelegate {
    // The counter is shared, so it stays readable after one of the two delegates has been
    // destroyed.
    explicit PlainDelegate(std::shared_ptr<int> calls) : calls_(std::move(calls)) {}
    void downloadFinished(DownloadObject &, const QString &) override { ++*calls_; }
    std::shared_ptr<int> calls_;
};

TEST(DownloadDelegateLifetimeTest, ADelegateThatIsGoneWhenTheDownloadEndsHearsNothing)
{
    QTemporaryDir home;
    foundation::Settings settings(home.filePath("settings.json"));
    settings.setValue(settingsKeys::installDirectory, home.filePath("Music"));
    QDir().mkpath(home.filePath("Music"));
    FakeHttpServer server;
    FakeResponse silent = FakeResponse::text("", "audio/mpeg");
    silent.hang = true;
    server.route("/song.mp3", silent);

    auto calls = std::make_shared<int>(0);
    auto kept = std::make_unique<PlainDelegate>(calls);
    auto gone = std::make_unique<PlainDelegate>(calls);
    DownloadNameReservations names;
    auto heard = DownloadObject::initWithUrl(settings, names, server.url("/song.mp3").toString(), "Heard.mp3", 60, 320,
                                             kept.get());
    auto unheard = DownloadObject::initWithUrl(settings, names, server.url("/song.mp3").toString(), "Unheard.mp3", 60,
                                               320, gone.get());
    // Both downloads must be mid-transfer, each with its request at the server, before they are
    // cancelled.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requestCount("/song.mp3") == 2; }));

    // The delegate is destroyed before its download is cancelled, so the download's failure is
    // reported after the delegate is gone.
    gone.reset();
    unheard->cancel();
    heard->cancel();
    ASSERT_TRUE(testsupport::waitUntil([&] { return unheard->isFailed() && heard->isFailed(); }));
    // Cancelling still reports to a live delegate through downloadFinished, so the one expected
    // call comes from the kept delegate.
    EXPECT_EQ(*calls, 1) << "only the delegate still there is told";
}

} // namespace
