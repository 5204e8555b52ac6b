#pragma once

#include <QByteArray>

#include <optional>

class QImage;

// What a new album keeps from the cover of the file that creates it: the cover itself, its seven
// colours and a blurred copy. Computed off the main thread; safe to use from any thread.
class AlbumArtwork {
public:
    static constexpr int colorCount = 7;
    static constexpr int blurRadius = 120;

    // The cover bytes as stored in the file, or, without a cover, the exact bytes of the
    // application's "UnknownAlbum" PNG.
    static QByteArray albumArt(const std::optional<QByteArray> &cover);
    // The archived list of the cover's seven colours; without a readable cover, seven whites.
    static QByteArray colors(const std::optional<QByteArray> &cover);
    // PNG bytes of the cover blurred with radius 120; empty without a readable cover.
    static QByteArray blurriedImage(const std::optional<QByteArray> &cover);

    // The shipped placeholder cover, byte for byte; screens compare an album's cover with it.
    static const QByteArray &placeholderCover();

    struct Set {
        QByteArray albumArt;
        QByteArray colors;
        QByteArray blurriedImage;
    };
    // All three at once, decoding the cover only once.
    static Set fromCover(const std::optional<QByteArray> &cover);

private:
    static QImage workingImage(const QByteArray &cover);
    static QByteArray colorsOf(const QImage &image);
    static QByteArray blurOf(const QImage &image);
};
