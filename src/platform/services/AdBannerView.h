#pragma once

#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace services {

// What a banner is asked to load.
struct AdRequest {
    QStringList testDevices;
};

// The advertising banner of the standard 320 x 50 size. No ad network is reached: the banner keeps
// its place, draws nothing, lets clicks through to what lies under it, and records the ad unit,
// the screen it belongs to and every request it was asked to load.
class AdBannerView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize standardSize{320, 50};

    explicit AdBannerView(const QPoint &origin, QWidget *parent = nullptr);

    QString adUnitID() const { return adUnitID_; }
    void setAdUnitID(const QString &adUnitID) { adUnitID_ = adUnitID; }
    QObject *rootViewController() const { return root_; }
    void setRootViewController(QObject *root) { root_ = root; }

    void loadRequest(const AdRequest &request);
    QList<AdRequest> loadedRequests() const { return requests_; }

private:
    QString adUnitID_;
    QPointer<QObject> root_;
    QList<AdRequest> requests_;
};

} // namespace services
