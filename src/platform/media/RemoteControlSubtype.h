#pragma once

namespace media {

// The remote-control commands the desktop's media keys and controls send, by their platform numbers.
enum class RemoteControlSubtype {
    Play = 100,
    Pause = 101,
    Stop = 102,
    TogglePlayPause = 103,
    NextTrack = 104,
    PreviousTrack = 105,
};

} // namespace media
