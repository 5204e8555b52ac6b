#include "services/BackendService.h"

#include "foundation/Settings.h"

namespace services {

namespace {
QString settingOrDefault(const foundation::Settings &settings, const QString &key, const QString &fallback)
{
    const QString value = settings.stringForKey(key);
    return value.isEmpty() ? fallback : value;
}
} // namespace

BackendService &BackendService::shared()
{
    static BackendService service;
    return service;
}

void BackendService::setApplicationId(const QString &applicationId, const QString &clientKey)
{
    applicationId_ = applicationId;
    clientKey_ = clientKey;
}

void BackendService::configureFromSettings(const foundation::Settings &settings, const QString &defaultApplicationId,
                                           const QString &defaultClientKey)
{
    setApplicationId(settingOrDefault(settings, applicationIdSettingsKey, defaultApplicationId),
                     settingOrDefault(settings, clientKeySettingsKey, defaultClientKey));
}

QString BackendService::applicationId() const
{
    return applicationId_;
}

QString BackendService::clientKey() const
{
    return clientKey_;
}

bool BackendService::isConfigured() const
{
    return !applicationId_.isEmpty() && !clientKey_.isEmpty();
}

} // namespace services
