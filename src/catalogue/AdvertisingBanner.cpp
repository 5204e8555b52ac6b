/*
 * Puts an ad banner 110 points above the foot of a screen's view and loads it once. addTo reads
 * the ad unit and the test device from the settings; a blank ad unit falls back to the built-in
 * one. place moves the banner back to that height after the view changes size.
 */
#include "catalogue/AdvertisingBanner.h"

#include "foundation/Settings.h"
#include "services/AdBannerView.h"
#include "ui/ViewController.h"

#include <QWidget>

namespace advertisingBanner {

namespace {
// The standard banner's height and the room the phone left under it for the bars.
constexpr int distanceFromFoot = 50 + 60;

// The value is trimmed, so a setting of only spaces counts as unset.
QString setting(const foundation::Settings &settings, const QString &key)
{
    return settings.stringForKey(key).trimmed();
}
} // namespace

QString defaultAdUnitID()
{
    return QStringLiteral("a08e4d2bf61c9e5");
}

services::AdBannerView *addTo(ui::ViewController &screen, const foundation::Settings &settings, bool withTestDevice)
{
    QWidget *view = screen.view();
    auto *banner = new services::AdBannerView(QPoint(0, view->height() - distanceFromFoot), view);
    const QString adUnit = setting(settings, adUnitIDKey);
    banner->setAdUnitID(adUnit.isEmpty() ? defaultAdUnitID() : adUnit);
    banner->setRootViewController(&screen);
    services::AdRequest request;
    // A test device goes into the request only when the caller asks for one and the setting is
    // non-blank.
    if (const QString device = setting(settings, testDeviceIDKey); withTestDevice && !device.isEmpty())
        request.testDevices.append(device);
    banner->loadRequest(request);
    banner->show();
    return banner;
}

void place(services::AdBannerView &banner, const QWidget &view)
{
    banner.move(0, view.height() - distanceFromFoot);
}

} // namespace advertisingBanner
