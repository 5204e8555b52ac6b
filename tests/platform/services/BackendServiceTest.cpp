/*
 * Checks that BackendService records the application id and client key it is given, and reports
 * itself configured only after setApplicationId. It also checks that configureFromSettings takes
 * each stored value in place of its built-in value, independently of the other.
 */
#include "services/BackendService.h"

#include "foundation/Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using foundation::Settings;
using services::BackendService;

namespace {

TEST(BackendServiceTest, RecordsWhatTheLaunchPasses)
{
    BackendService service;
    EXPECT_FALSE(service.isConfigured());
    service.setApplicationId("app-id", "client-key");
    EXPECT_TRUE(service.isConfigured());
    EXPECT_EQ(service.applicationId(), "app-id");
    EXPECT_EQ(service.clientKey(), "client-key");
}

TEST(BackendServiceTest, SettingsOverrideTheBuiltInValues)
{
    QTemporaryDir dir;
    Settings settings(dir.filePath("settings.json"));
    // A null string means nothing is stored for that key; the last row stores empty strings, which
    // must fall back to the built-in values just as absent keys do.
    const struct {
        QString storedId;
        QString storedKey;
        QString expectedId;
        QString expectedKey;
    } cases[] = {
        {QString(), QString(), "built-in-id", "built-in-key"},
        {"other-id", QString(), "other-id", "built-in-key"},
        {QString(), "other-key", "built-in-id", "other-key"},
        {"other-id", "other-key", "other-id", "other-key"},
        {"", "", "built-in-id", "built-in-key"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.storedId + "/" + c.storedKey).toStdString());
        // One Settings object is shared by all rows, so both keys are cleared first; otherwise one
        // row's stored values would carry into the next.
        settings.remove(BackendService::applicationIdSettingsKey);
        settings.remove(BackendService::clientKeySettingsKey);
        if (!c.storedId.isNull())
            settings.setString(BackendService::applicationIdSettingsKey, c.storedId);
        if (!c.storedKey.isNull())
            settings.setString(BackendService::clientKeySettingsKey, c.storedKey);
        BackendService service;
        service.configureFromSettings(settings, "built-in-id", "built-in-key", "https://built-in.example/");
        EXPECT_EQ(service.applicationId(), c.expectedId);
        EXPECT_EQ(service.clientKey(), c.expectedKey);
    }
}

} // namespace
