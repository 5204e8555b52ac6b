/*
 * Turns remote-control events into the player's virtual commands. initWithQueue turns a library
 * queue into the parallel path and song lists that initWithArray takes.
 */
#include "library/MusicPlayerControls.h"

#include "library/lists/PlayQueue.h"
#include "library/model/Song.h"

#include "ui/Event.h"

void MusicPlayerControls::initWithQueue(const PlayQueue &queue)
{
    const std::vector<Song *> songs = queue.songs();
    QStringList paths;
    // A null song gives an empty path, so that paths and songs stay aligned index by index.
    for (const Song *song : songs)
        paths << (song ? song->songPath() : QString());
    initWithArray(paths, songs, queue.index);
}

bool MusicPlayerControls::remoteControlReceived(const ui::Event &event)
{
    // Any event that is not a remote-control event is refused before its subtype is looked at.
    if (event.type != ui::Event::Type::RemoteControl)
        return false;
    switch (event.subtype) {
    case ui::Event::Subtype::RemoteControlPlay:
        play();
        return true;
    case ui::Event::Subtype::RemoteControlPause:
        pause();
        return true;
    case ui::Event::Subtype::RemoteControlStop:
        stop();
        return true;
    case ui::Event::Subtype::RemoteControlTogglePlayPause:
        playPause();
        return true;
    case ui::Event::Subtype::RemoteControlNextTrack:
        forward();
        return true;
    case ui::Event::Subtype::RemoteControlPreviousTrack:
        backward();
        return true;
    default:
        return false;
    }
}
