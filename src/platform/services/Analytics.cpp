/*
 * Keeps the analytics settings in plain fields and keeps screen views as a bounded list, dropping
 * the oldest entry once the limit is passed.
 */
#include "services/Analytics.h"

#include "foundation/Settings.h"

namespace services {

void Analytics::setTrackingId(const QString &trackingId)
{
    trackingId_ = trackingId;
}

void Analytics::configureFromSettings(const foundation::Settings &settings, const QString &defaultTrackingId)
{
    const QString stored = settings.stringForKey(trackingIdSettingsKey);
    // A key that is missing or holds empty text both fall back to the default.
    setTrackingId(stored.isEmpty() ? defaultTrackingId : stored);
}

QString Analytics::trackingId() const
{
    return trackingId_;
}

void Analytics::setTrackUncaughtExceptions(bool enabled)
{
    tracksUncaughtExceptions_ = enabled;
}

bool Analytics::tracksUncaughtExceptions() const
{
    return tracksUncaughtExceptions_;
}

void Analytics::setDispatchInterval(double seconds)
{
    dispatchInterval_ = seconds;
}

double Analytics::dispatchInterval() const
{
    return dispatchInterval_;
}

void Analytics::sendScreenView(const QString &screenName)
{
    screenViews_.append(screenName);
    // Example: the 101st view removes the first, so the list never holds more than 100 entries.
    if (screenViews_.size() > recordedScreenViewLimit)
        screenViews_.removeFirst();
}

QStringList Analytics::recordedScreenViews() const
{
    return screenViews_;
}

} // namespace services
