/*
 * Holds the backend's address and its two keys. configureFromSettings fills them from the
 * settings, falling back to the launch's defaults. setBaseURL normalises the address that
 * BackendQuery later resolves "classes/" against.
 */
#include "services/BackendService.h"

#include "foundation/Settings.h"

namespace services {

namespace {
QString settingOrDefault(const foundation::Settings &settings, const QString &key, const QString &fallback)
{
    const QString value = settings.stringForKey(key);
    // Only empty text falls back; unlike the base address, the id and key are used untrimmed.
    return value.isEmpty() ? fallback : value;
}
} // namespace

void BackendService::setApplicationId(const QString &applicationId, const QString &clientKey)
{
    applicationId_ = applicationId;
    clientKey_ = clientKey;
}

void BackendService::configureFromSettings(const foundation::Settings &settings, const QString &defaultApplicationId,
                                           const QString &defaultClientKey, const QString &defaultBaseURL)
{
    setApplicationId(settingOrDefault(settings, applicationIdSettingsKey, defaultApplicationId),
                     settingOrDefault(settings, clientKeySettingsKey, defaultClientKey));
    // Only the address is trimmed before it is parsed.
    setBaseURL(QUrl(settingOrDefault(settings, baseURLSettingsKey, defaultBaseURL).trimmed()));
}

void BackendService::setBaseURL(const QUrl &baseURL)
{
    baseURL_ = baseURL;
    if (!baseURL_.isEmpty() && !baseURL_.path().endsWith(QLatin1Char('/')))
        baseURL_.setPath(baseURL_.path() + QLatin1Char('/'));
}

QUrl BackendService::baseURL() const
{
    return baseURL_;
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
    // Only the two keys count here; BackendQuery checks the address on its own.
    return !applicationId_.isEmpty() && !clientKey_.isEmpty();
}

} // namespace services
