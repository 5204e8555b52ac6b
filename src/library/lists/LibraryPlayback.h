#pragma once

class MusicPlayerControls;
struct PlayQueue;

namespace ui {
class ViewController;
}

// The library lists' road to the shared player; each step does nothing without a player.
namespace libraryPlayback {

// Whether the player plays now.
bool isPlaying(const MusicPlayerControls *player);
// Brings the player's screen up over the list's navigation controller, animated.
void presentPlayer(ui::ViewController &list, MusicPlayerControls *player);
// Loads the player with the queue, then presents it. An empty queue plays nothing.
void play(ui::ViewController &list, MusicPlayerControls *player, const PlayQueue &queue);

} // namespace libraryPlayback
