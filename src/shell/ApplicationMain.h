#pragma once

namespace media {
class NowPlayingService;
}
namespace ui {
class Application;
}

// The process entry: runs the application loop with AppDelegate as the application delegate and
// answers its exit status.
int applicationMain(int argc, char **argv);

// The desktop's media controls become the application's remote-control events.
void connectRemoteControls(media::NowPlayingService &nowPlaying, ui::Application &application);
