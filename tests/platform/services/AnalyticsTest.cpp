/*
 * Checks that services::Analytics records the configuration it is given and the screen views sent
 * to it. It also checks that neither Analytics nor BackendService writes anything to Qt's message
 * handler or to the foundation::Log sink while configured from settings. Each test builds Settings
 * on a file in its own temporary directory, so stored values do not carry over between tests. The
 * logging test installs capturing hooks, runs both services, and restores the previous hooks
 * before any assertion.
 */
#include "services/Analytics.h"

#include "services/BackendService.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"

#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

using foundation::Settings;
using services::Analytics;

namespace {

// Target list for captureMessage. It is non-null only while the logging test has its handler
// installed, and it is reset before that test's list goes out of scope.
QStringList *capturedMessages = nullptr;

// Installed through qInstallMessageHandler, so it receives every Qt log message in the process; it
// ignores type and context and drops messages while no list is set.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (capturedMessages)
        *capturedMessages << message;
}

TEST(AnalyticsTest, RecordsTheConfigurationTheLaunchPasses)
{
    QTemporaryDir dir;
    Settings settings(dir.filePath("settings.json"));
    Analytics analytics;
    analytics.configureFromSettings(settings, "UA-built-in");
    analytics.setTrackUncaughtExceptions(true);
    analytics.setDispatchInterval(1.0);
    EXPECT_EQ(analytics.trackingId(), "UA-built-in");
    EXPECT_TRUE(analytics.tracksUncaughtExceptions());
    EXPECT_DOUBLE_EQ(analytics.dispatchInterval(), 1.0);

    // A value stored under the settings key replaces the built-in id on the next
    // configureFromSettings call; the first call, with nothing stored, kept "UA-built-in".
    settings.setString(Analytics::trackingIdSettingsKey, "UA-from-settings");
    analytics.configureFromSettings(settings, "UA-built-in");
    EXPECT_EQ(analytics.trackingId(), "UA-from-settings");
}

TEST(AnalyticsTest, KeepsTheLatestScreenViewsInOrder)
{
    Analytics analytics;
    EXPECT_TRUE(analytics.recordedScreenViews().isEmpty());
    analytics.sendScreenView("Home");
    analytics.sendScreenView("Album - Artist");
    // Repeats are kept, so the record is a history of sends and not a set of names.
    analytics.sendScreenView("Home");
    EXPECT_EQ(analytics.recordedScreenViews(), (QStringList{"Home", "Album - Artist", "Home"}));

    // Sending limit more views pushes the three earlier ones out: exactly recordedScreenViewLimit
    // entries remain, oldest "0" first and newest limit-1 last.
    for (int i = 0; i < Analytics::recordedScreenViewLimit; ++i)
        analytics.sendScreenView(QString::number(i));
    const QStringList views = analytics.recordedScreenViews();
    ASSERT_EQ(views.size(), Analytics::recordedScreenViewLimit);
    EXPECT_EQ(views.first(), "0");
    EXPECT_EQ(views.last(), QString::number(Analytics::recordedScreenViewLimit - 1));
}

TEST(AnalyticsTest, NeitherServiceLogsAnythingWhileConfiguredOrReporting)
{
    QTemporaryDir dir;
    Settings settings(dir.filePath("settings.json"));
    settings.setString(Analytics::trackingIdSettingsKey, "UA-secret-tracking");
    settings.setString(services::BackendService::clientKeySettingsKey, "secret-client-key");

    QStringList messages;
    capturedMessages = &messages;
    // Qt messages arrive through the handler and the program's own log lines through the sink,
    // both into the same list.
    const QtMessageHandler previousHandler = qInstallMessageHandler(captureMessage);
    const auto previousSink = foundation::Log::setSink([&](const QString &line) { messages << line; });

    Analytics analytics;
    analytics.configureFromSettings(settings, "UA-default-tracking");
    analytics.setTrackUncaughtExceptions(true);
    analytics.setDispatchInterval(1.0);
    analytics.sendScreenView("Settings");
    services::BackendService backend;
    backend.configureFromSettings(settings, "default-app-id", "default-client-key", "https://backend.example/");

    // Hooks are restored in reverse order before any ASSERT, so an early return cannot leave them
    // pointing at the local list.
    foundation::Log::setSink(previousSink);
    qInstallMessageHandler(previousHandler);
    capturedMessages = nullptr;

    ASSERT_EQ(backend.clientKey(), "secret-client-key");
    ASSERT_EQ(analytics.trackingId(), "UA-secret-tracking");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

} // namespace
