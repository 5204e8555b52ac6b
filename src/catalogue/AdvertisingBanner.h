#pragma once

#include <QString>

class QWidget;

namespace foundation {
class Settings;
}
namespace services {
class AdBannerView;
}
namespace ui {
class ViewController;
}

// The banner that the catalogue screens put near the foot of their view.
namespace advertisingBanner {

// Settings keys: the ad unit (the built-in one unless set) and the test device that the home
// screens name in their requests (none unless set).
inline const QString adUnitIDKey = QStringLiteral("adUnitID");
inline const QString testDeviceIDKey = QStringLiteral("adTestDeviceID");
QString defaultAdUnitID();

// Adds a standard banner to the screen's view at (0, view height - 110), with the screen as its
// root, and loads it once; the request names the test device when asked to and one is set in the
// given settings.
services::AdBannerView *addTo(ui::ViewController &screen, const foundation::Settings &settings, bool withTestDevice);
// Puts the banner back at (0, view height - 110), after the view changed size.
void place(services::AdBannerView &banner, const QWidget &view);

} // namespace advertisingBanner
