#pragma once

#include <QString>
#include <QStringList>

namespace foundation {
class Settings;
}

namespace services {

// The usage-analytics client: its configuration and the screen views reported to it. Reports are
// kept here (the most recent ones only) until a network side exists; nothing is logged, so the
// tracking id never appears in the log.
class Analytics {
public:
    inline static const QString trackingIdSettingsKey = QStringLiteral("analyticsTrackingId");
    // How many of the latest screen views are kept.
    static constexpr int recordedScreenViewLimit = 100;

    void setTrackingId(const QString &trackingId);
    // The launch's form: the tracking id from its settings key, or the default while the key holds no text.
    void configureFromSettings(const foundation::Settings &settings, const QString &defaultTrackingId);
    QString trackingId() const;

    void setTrackUncaughtExceptions(bool enabled);
    bool tracksUncaughtExceptions() const;

    void setDispatchInterval(double seconds);
    double dispatchInterval() const;

    void sendScreenView(const QString &screenName);
    // Oldest first.
    QStringList recordedScreenViews() const;

private:
    QString trackingId_;
    bool tracksUncaughtExceptions_ = false;
    double dispatchInterval_ = 0.0;
    QStringList screenViews_;
};

} // namespace services
