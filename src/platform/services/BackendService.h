#pragma once

#include <QString>

namespace foundation {
class Settings;
}

namespace services {

// The backend-as-a-service client's configuration: the application id and client key the launch
// passes. Neither value is ever written to the log.
class BackendService {
public:
    inline static const QString applicationIdSettingsKey = QStringLiteral("backendApplicationId");
    inline static const QString clientKeySettingsKey = QStringLiteral("backendClientKey");

    static BackendService &shared();

    void setApplicationId(const QString &applicationId, const QString &clientKey);
    // The launch's form: each value is taken from its settings key, or is the given default while the
    // key holds no text, so a deployment can point the client at another backend.
    void configureFromSettings(const foundation::Settings &settings, const QString &defaultApplicationId,
                               const QString &defaultClientKey);

    QString applicationId() const;
    QString clientKey() const;
    bool isConfigured() const;

private:
    QString applicationId_;
    QString clientKey_;
};

} // namespace services
