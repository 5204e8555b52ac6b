#pragma once

// What the rest of the application asks of the shared music player: the remote-control commands
// and whether music is playing.
class MusicPlayerControls {
public:
    virtual ~MusicPlayerControls() = default;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void playPause() = 0;
    virtual void forward() = 0;
    virtual void backward() = 0;
    virtual bool isPlaying() const = 0;
};
