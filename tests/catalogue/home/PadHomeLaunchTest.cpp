/*
 * Launches the app against a fake backend and checks the home screen built for each interface
 * idiom. SetUp starts from a fresh installation, stores the fake backend's address and keys in
 * settings, marks the first message as seen, points the catalogue at the fake server's refused
 * address, and seeds one featured album. Each test then calls launch() with an idiom. The pad test
 * follows the tall navigation bar, the mini player's volume into the shared player, and a tap on
 * the featured strip that pushes an album page. The phone test checks that only the phone home
 * loads and queries the backend.
 */
#include "catalogue/MiniPlayerBar.h"
#include "catalogue/MainViewController.h"
#include "catalogue/iPad_MainViewController.h"
#include "catalogue/AlbumStripView.h"
#include "catalogue/CatalogueSettings.h"
#include "catalogue/iPad_AlbumViewController.h"

#include "common/AppServices.h"
#include "library/MusicPlayerViewController.h"

#include "services/Analytics.h"
#include "services/BackendService.h"
#include "support/FakeBackendServer.h"
#include "support/LaunchFixture.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/Slider.h"
#include "ui/Window.h"

#include <QJsonArray>
#include <QJsonObject>

using testsupport::FakeBackendServer;
using testsupport::waitUntil;

namespace {

class PadHomeLaunchTest : public LaunchFixture {
protected:
    void SetUp() override
    {
        freshInstallation();
        settings().setString(services::BackendService::baseURLSettingsKey, backend.baseAddress());
        settings().setString(services::BackendService::applicationIdSettingsKey, backend.applicationId());
        settings().setString(services::BackendService::clientKeySettingsKey, backend.clientKey());
        settings().setBool(MainViewController::firstMessageKey, true);
        // The catalogue is pointed at the refused address, so the home screens here rest on the
        // seeded backend data alone.
        settings().setString(CatalogueSettings::catalogueBaseURLKey, testsupport::FakeHttpServer::refusedUrl().toString());
        // One featured album at position 0 with id 900101. The pad test later expects the album
        // page opened from the strip to carry this same id.
        backend.setObjects("FeaturedAlbums", QJsonArray{QJsonObject{{"position", 0}, {"albumID", "900101"},
                                                                    {"albumName", "Northern Lights"}}});
    }

    FakeBackendServer backend;
};

} // namespace

TEST_F(PadHomeLaunchTest, ThePadOpensOnItsHomeWithTheMiniPlayerOverTheSharedPlayer)
{
    launch(ui::UserInterfaceIdiom::Pad);
    auto *navigation = dynamic_cast<ui::NavigationController *>(delegate->window()->rootViewController());
    ASSERT_NE(navigation, nullptr);
    auto *home = dynamic_cast<iPad_MainViewController *>(navigation->topViewController());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home, delegate->iPadMainView());
    // Waits for the strip, because the geometry checks below need it to exist.
    ASSERT_TRUE(waitUntil([&] { return home->featuredAlbumsStrip() != nullptr; }));
    EXPECT_EQ(navigation->navigationBar()->barHeight(), 130);
    EXPECT_EQ(home->view()->y(), 130);
    // The strip starts 270 points down the home view, spans the view's full width and is 175 tall.
    EXPECT_EQ(home->featuredAlbumsStrip()->geometry(), QRect(0, 270, home->view()->width(), 175));

    MiniPlayerBar *bar = home->playerBar();
    ASSERT_NE(bar, nullptr);
    // The bar's parent is the navigation bar, not the home view, so it is still there once an
    // album page is pushed.
    EXPECT_EQ(bar->parentWidget(), navigation->navigationBar());
    MusicPlayerViewController *shared = delegate->musicPlayerViewController();
    ASSERT_NE(shared, nullptr);
    bar->infoVolume()->setDoubleValue(0.4);
    // The change signal is emitted explicitly so the test drives the path a user's drag takes. The
    // shared player's volume must then read 0.4.
    emit bar->infoVolume()->doubleValueChanged(0.4);
    EXPECT_DOUBLE_EQ(shared->volume(), 0.4);

    // No screen view on the pad, and an album opens on the pad's own stack, under the same bar.
    const services::Analytics &analytics = delegate->services().analytics();
    // Counts screen views before the tap, so the later equality shows that opening the album
    // recorded none.
    const qsizetype views = analytics.recordedScreenViews().size();
    home->featuredAlbumsStrip()->itemButtons().constFirst()->click();
    ASSERT_EQ(navigation->viewControllers().size(), 2);
    auto *page = dynamic_cast<iPad_AlbumViewController *>(navigation->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->sentAlbumID(), "900101");
    EXPECT_EQ(analytics.recordedScreenViews().size(), views);
    EXPECT_EQ(navigation->navigationBar()->barHeight(), 130);
    QWidget *back = navigation->navigationBar()->leftItemWidget();
    ASSERT_NE(back, nullptr);
    // 130 - 44 = 86. The back item must sit no higher than y 86, inside the bottom 44 points of
    // the tall bar.
    EXPECT_GE(back->y(), 130 - 44);
}

TEST_F(PadHomeLaunchTest, ThePhoneShowsTheHomeAsTheFeaturedSegment)
{
    launch(ui::UserInterfaceIdiom::Phone);
    auto *home = dynamic_cast<MainViewController *>(delegate->mainView());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(dynamic_cast<iPad_MainViewController *>(delegate->mainView()), nullptr);
    ASSERT_TRUE(waitUntil([&] { return home->isViewLoaded() && home->featuredAlbumsStrip() != nullptr; }));
    // Exactly one strip item, matching the single album SetUp seeded.
    EXPECT_EQ(home->featuredAlbumsStrip()->items().size(), 1);
    // The pad's home is made but never loaded on the phone: it asks the backend nothing.
    EXPECT_FALSE(delegate->iPadMainView()->isViewLoaded());
    // One FeaturedAlbums query in all shows that the unloaded pad home sent none of its own.
    EXPECT_EQ(backend.queryCount("FeaturedAlbums"), 1);
}
