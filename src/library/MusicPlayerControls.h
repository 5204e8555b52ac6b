#pragma once

#include <QStringList>

#include <vector>

class Song;
struct PlayQueue;
namespace ui {
struct Event;
class ViewController;
} // namespace ui

// What the rest of the application asks of the shared music player: the remote-control commands,
// whether music is playing, loading a queue from a library list and the screen the lists present.
class MusicPlayerControls {
public:
    virtual ~MusicPlayerControls() = default;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void playPause() = 0;
    virtual void forward() = 0;
    virtual void backward() = 0;
    // Pauses and goes back to the start of the song.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;

    // Loads the queue (the songs' paths, the songs, the row to start from) and plays from there.
    virtual void initWithArray(const QStringList &paths, const std::vector<Song *> &songs, int index)
    {
        static_cast<void>(paths);
        static_cast<void>(songs);
        static_cast<void>(index);
    }
    // The same from a library list's queue; by default its songs are read here and handed over.
    virtual void initWithQueue(const PlayQueue &queue);
    // The player's screen; none while the player has no screen.
    virtual ui::ViewController *playerScreen() { return nullptr; }

    // The one place where the remote controls (media keys, the desktop's media controls) become
    // player commands: play, pause, toggle, next, previous and stop; false for any other event,
    // which changes nothing.
    bool remoteControlReceived(const ui::Event &event);
};
