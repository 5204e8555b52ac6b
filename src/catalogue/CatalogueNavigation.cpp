/*
 * Opens the catalogue's screens: each function builds a view controller with the caller's
 * services, gives it its input and pushes it, animated, onto the navigation controller of the
 * screen it starts from. Each function stops at once when that screen has no navigation
 * controller. The album page is chosen by the interface idiom of the shared application.
 */
#include "catalogue/CatalogueNavigation.h"

#include "catalogue/AlbumViewController.h"
#include "catalogue/ArtistViewController.h"
#include "catalogue/SearchViewController.h"
#include "catalogue/TrackMetadata.h"
#include "catalogue/iPad_AlbumViewController.h"
#include "common/AppServices.h"

#include "foundation/Log.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"

namespace catalogueNavigation {

namespace {

bool runsAsPad()
{
    // When there is no shared application, the page is taken as not a pad.
    const ui::Application *application = ui::Application::shared();
    return application && application->userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
}

} // namespace

void openAlbumPage(ui::ViewController &from, AppServices &services, const QString &albumId)
{
    ui::NavigationController *navigation = from.navigationController();
    if (!navigation)
        return;
    // Held as an AlbumViewController, so the pad and phone pages share the set-up below.
    std::unique_ptr<AlbumViewController> page;
    if (runsAsPad())
        page = std::make_unique<iPad_AlbumViewController>(services);
    else
        page = std::make_unique<AlbumViewController>(services);
    // The id is set before the push, so the page has it by the time it is shown.
    page->setSentAlbumID(albumId);
    // Logs the id as the page reads it back.
    foundation::Log::write(QStringLiteral("Sending the link you asked of me -------> %1 ").arg(page->sentAlbumID()));
    navigation->pushViewController(std::move(page), true);
}

void openSongSearch(ui::ViewController &from, AppServices &services, const QString &term,
                    const std::optional<TrackMetadata> &metadata)
{
    ui::NavigationController *navigation = from.navigationController();
    if (!navigation)
        return;
    // The overload that takes metadata is used only when some was given.
    navigation->pushViewController(metadata ? SearchViewController::initWithSearch(term, *metadata, services)
                                            : SearchViewController::initWithSearch(term, services),
                                   true);
}

void openArtistPage(ui::ViewController &from, AppServices &services, const QString &artist)
{
    ui::NavigationController *navigation = from.navigationController();
    if (!navigation)
        return;
    auto page = std::make_unique<ArtistViewController>(services);
    // The artist's name is handed over before the page is pushed.
    page->setArtistString(artist);
    navigation->pushViewController(std::move(page), true);
}

} // namespace catalogueNavigation
