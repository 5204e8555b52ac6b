#pragma once

namespace ui {

// An event of the phone platform, as far as the application sees one: remote controls (media keys,
// the desktop's media controls) arrive as type RemoteControl with one of the subtypes below.
struct Event {
    enum class Type { Touches = 0, Motion = 1, RemoteControl = 2 };
    enum class Subtype {
        None = 0,
        MotionShake = 1,
        RemoteControlPlay = 100,
        RemoteControlPause = 101,
        RemoteControlStop = 102,
        RemoteControlTogglePlayPause = 103,
        RemoteControlNextTrack = 104,
        RemoteControlPreviousTrack = 105,
        RemoteControlBeginSeekingBackward = 106,
        RemoteControlEndSeekingBackward = 107,
        RemoteControlBeginSeekingForward = 108,
        RemoteControlEndSeekingForward = 109,
    };

    Type type = Type::RemoteControl;
    Subtype subtype = Subtype::None;
};

} // namespace ui
