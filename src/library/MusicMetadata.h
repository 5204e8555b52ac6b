#pragma once

#include <QImage>
#include <QString>
#include <QUrl>

// Reads a local audio file's title, album, artist and artwork, with fallbacks, so that a file can
// be shown without the library's records. Nothing is cached: every getter reads the file again.
class MusicMetadata {
public:
    explicit MusicMetadata(const QUrl &songUrl);

    // The tag's title; without one, the file name without its last extension.
    QString getTitle() const;
    // The tag's album, or "".
    QString getAlbum() const;
    // The tag's artist, or "".
    QString getArtist() const;
    // The file's first picture; without one, the image "album-placeholder". Picture bytes that do
    // not decode give a null image.
    QImage getArtwork() const;

private:
    QString localPath() const;

    QUrl url_;
};
