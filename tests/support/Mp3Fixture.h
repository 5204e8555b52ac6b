#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

namespace testsupport {

// What a fixture MP3 file holds. Fields left empty are absent from the tag; a spec with no field
// and no cover gives a file without any tag.
struct Mp3Spec {
    double seconds = 1.0;
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<unsigned> year;
    std::optional<unsigned> track;
    std::optional<QString> genre;
    QImage coverImage;                 // null: no attached picture
    const char *coverFormat = "JPEG";  // how the cover is encoded: "JPEG" or "PNG"
};

// Builds valid MP3 files without an encoder: silent MPEG-1 Layer III frames (128 kbit/s,
// 44.1 kHz, joint stereo) behind an ID3v2 tag rendered by TagLib. Decoders and TagLib measure
// the length of the frames; it is the asked length rounded up to whole frames of 1152 samples.
class Mp3Fixture {
public:
    static constexpr double frameSeconds = 1152.0 / 44100.0;

    // Writes the file, replacing any file at the path; false when it cannot be written.
    static bool write(const QString &path, const Mp3Spec &spec);
    // The bytes of the silent audio alone, as write() puts them after the tag.
    static QByteArray audioFrames(double seconds);
    // The tag alone, as write() puts it before the audio (empty for a spec without tags).
    static QByteArray tagBytes(const Mp3Spec &spec);
    // The exact picture bytes that write() stores for the given cover (empty without a cover).
    static QByteArray coverBytes(const Mp3Spec &spec);
    // The length that players and TagLib measure for a file written with `seconds`.
    static double measuredSeconds(double seconds);

    // A square picture of one colour.
    static QImage solidImage(int size, const QColor &color);
    // A square picture with gradients, shapes and grain, as busy as a real cover; the same seed
    // gives the same picture.
    static QImage artworkImage(int size, quint32 seed);
};

} // namespace testsupport
