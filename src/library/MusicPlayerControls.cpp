#include "library/MusicPlayerControls.h"

#include "ui/Event.h"

bool MusicPlayerControls::remoteControlReceived(const ui::Event &event)
{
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
