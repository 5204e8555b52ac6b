#pragma once

#include <QByteArray>

// Audible demo songs: a short tune of soft tones, different for every seed, encoded as MPEG-1
// Layer III frames (mono, 44.1 kHz, 96 kbit/s) with LAME, so a preview or a download plays
// something a person can hear.
class DemoAudio {
public:
    // The frames of a tune of about the given length; empty when the encoder fails.
    static QByteArray tune(double seconds, quint32 seed);
};
