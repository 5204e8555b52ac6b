#pragma once

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

namespace media {

// A player of one local audio file, made for one song and dropped when the next one starts.
// Main thread only; every call returns without waiting for the file or the audio device, and every
// signal arrives on the main thread, never from inside the call that caused it.
//
// The duration may be 0 at creation: durationChanged() tells it once the file's headers have been
// read, and again when the decoder measures a different one.
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QUrl url() const = 0;
    // Opens the file for playing; false when this player can no longer play. A file that cannot be
    // opened (gone, unreadable, not audio) may only be found out later, with failed().
    // play() prepares by itself when needed.
    virtual bool prepareToPlay() = 0;
    // Starts or resumes; false when the file cannot be opened.
    virtual bool play() = 0;
    virtual void pause() = 0;
    // Pauses and forgets the prepared state; the position stays.
    virtual void stop() = 0;
    // True from play() until pause, stop, the end or a failure.
    virtual bool isPlaying() const = 0;

    // Seconds; 0 while unknown.
    virtual double duration() const = 0;
    // Seconds from the start.
    virtual double currentTime() const = 0;
    virtual void setCurrentTime(double seconds) = 0;
    // From 0 (silent) to 1 (full).
    virtual double volume() const = 0;
    virtual void setVolume(double volume) = 0;

signals:
    // The song reached its end (successfully true) or playing broke off with a decoding error
    // (false). Sent once per end.
    void didFinishPlaying(bool successfully);
    // The file could not be opened or decoded; the player stays stopped.
    void failed(const QString &reason);
    void durationChanged(double seconds);
    void positionChanged(double seconds);
};

// Makes the player for one file; the application's makes QtAudioPlayer, tests their own.
using AudioPlayerFactory = std::function<std::unique_ptr<AudioPlayer>(const QUrl &url)>;

} // namespace media
