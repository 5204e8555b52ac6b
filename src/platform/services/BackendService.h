#pragma once

#include <QString>
#include <QUrl>

namespace foundation {
class Settings;
}

namespace services {

// The backend-as-a-service client's configuration: the server's address and the application id and
// client key the launch passes. Neither key is ever written to the log or put into an address.
class BackendService {
public:
    inline static const QString applicationIdSettingsKey = QStringLiteral("backendApplicationId");
    inline static const QString clientKeySettingsKey = QStringLiteral("backendClientKey");
    // The server's root, under which "classes/<name>" answers queries.
    inline static const QString baseURLSettingsKey = QStringLiteral("backendBaseURL");

    void setApplicationId(const QString &applicationId, const QString &clientKey);
    // The launch's form: each value is taken from its settings key, or is the given default while the
    // key holds no text, so a deployment can point the client at another backend.
    void configureFromSettings(const foundation::Settings &settings, const QString &defaultApplicationId,
                               const QString &defaultClientKey, const QString &defaultBaseURL);
    // A root without a final "/" gets one, so that relative paths land below it.
    void setBaseURL(const QUrl &baseURL);
    QUrl baseURL() const;

    QString applicationId() const;
    QString clientKey() const;
    bool isConfigured() const;

private:
    QUrl baseURL_;
    QString applicationId_;
    QString clientKey_;
};

} // namespace services
