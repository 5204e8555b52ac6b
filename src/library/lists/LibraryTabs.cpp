/*
 * Builds the library's list controllers, each wrapped by makeNavigationTab with a translated title
 * and a tab image, and collects the tab roots in display order: Artists, Albums, Songs, Files. The
 * genre list is built the same way but kept apart from the tabs.
 */
#include "library/lists/LibraryTabs.h"

#include "common/TabBarSetup.h"
#include "library/lists/AlbumTableController.h"
#include "library/lists/ArtistTableController.h"
#include "library/lists/FileTableController.h"
#include "library/lists/GenreTableController.h"
#include "library/lists/SongTableController.h"

#include "ui/NavigationController.h"

#include <QCoreApplication>

namespace {
std::unique_ptr<ui::NavigationController> makeTab(std::unique_ptr<ui::ViewController> list, const QString &title,
                                                  const QString &imageName)
{
    // The list's own title matches its tab title.
    list->setTitle(title);
    return makeNavigationTab(std::move(list), title, imageName);
}

// LibraryTabs is not a QObject, so translations name the "LibraryTabs" context explicitly.
QString tr(const char *text)
{
    return QCoreApplication::translate("LibraryTabs", text);
}
} // namespace

LibraryTabs LibraryTabs::make(AppServices &services)
{
    LibraryTabs made;
    auto artists = std::make_unique<ArtistTableController>(services);
    // The raw pointer is taken before ownership of the list moves into its tab.
    made.artists = artists.get();
    made.tabs.push_back(makeTab(std::move(artists), tr("Artists"), QStringLiteral("Artists-7.png")));
    made.tabs.push_back(makeTab(std::make_unique<AlbumTableController>(services), tr("Albums"), QStringLiteral("Albums-7.png")));
    made.tabs.push_back(makeTab(std::make_unique<SongTableController>(services), tr("Songs"), QStringLiteral("Songs-7.png")));
    made.genre = makeTab(std::make_unique<GenreTableController>(services), tr("Genre"), QStringLiteral("Songs-7.png"));
    made.tabs.push_back(makeTab(std::make_unique<FileTableController>(services), tr("Files"), QStringLiteral("File-7.png")));
    return made;
}
