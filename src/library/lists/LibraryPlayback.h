#pragma once

struct PlayQueue;

namespace ui {
class ViewController;
}

// The library lists' road to the shared player of the application delegate.
namespace libraryPlayback {

// Whether the shared player plays now.
bool isPlaying();
// Brings the player's screen up over the list's navigation controller, animated.
void presentPlayer(ui::ViewController &list);
// Loads the shared player with the queue, then presents it. An empty queue plays nothing.
void play(ui::ViewController &list, const PlayQueue &queue);

} // namespace libraryPlayback
