#pragma once

#include <QImage>
#include <QString>

namespace media {

// What the player publishes about the song it plays, for the desktop's media controls.
struct NowPlayingInfo {
    QString title;
    QString artist;
    QString album;
    double durationSeconds = 0.0;
    // The position at the moment the information is published.
    double elapsedSeconds = 0.0;
    QImage artwork;
    bool playing = false;
};

} // namespace media
