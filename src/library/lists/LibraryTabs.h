#pragma once

#include <memory>
#include <vector>

class AppServices;
class ArtistTableController;
namespace ui {
class NavigationController;
}

// The library's lists, each the root of a navigation controller of its own, titled and with its
// tab image: Artists, Albums, Songs and Files for the tabs, and the genre list, which no tab shows.
struct LibraryTabs {
    std::vector<std::unique_ptr<ui::NavigationController>> tabs;
    std::unique_ptr<ui::NavigationController> genre;
    ArtistTableController *artists = nullptr;

    static LibraryTabs make(AppServices &services);
};
