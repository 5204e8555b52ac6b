#pragma once

#include <QString>

#include <optional>

class AppServices;
struct TrackMetadata;

namespace ui {
class ViewController;
}

// Where the catalogue's screens lead, each pushed, animated, as a new screen on the navigation
// controller that holds `from` (nothing happens when there is none). The new screen reaches the
// application through the services of the screen that opens it.
namespace catalogueNavigation {

// The album page for a catalogue album id: the pad page when the application runs as a pad.
void openAlbumPage(ui::ViewController &from, AppServices &services, const QString &albumId);
// A new song search for the term, carrying the track's metadata when there is some; its downloads
// go to the services' download queue.
void openSongSearch(ui::ViewController &from, AppServices &services, const QString &term,
                    const std::optional<TrackMetadata> &metadata);
// The artist page for an artist's name.
void openArtistPage(ui::ViewController &from, AppServices &services, const QString &artist);

} // namespace catalogueNavigation
