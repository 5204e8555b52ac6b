#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

struct DemoTrack {
    QString title;
    double seconds = 30;
};

struct DemoAlbum {
    qint64 id = 0;
    QString name;
    QString artist;
    QString genre;
    QString releaseDate; // "2014-03-17T07:00:00Z"
    QString copyright;
    quint32 coverSeed = 0;
    QList<DemoTrack> tracks;
};

// The demo's music: a handful of made-up albums whose tracks are written as real, tagged MP3 files
// (silent audio, a drawn cover in the tag) into a folder.
class DemoLibrary {
public:
    // The catalogue genre ids that the charts screen sends, by genre name.
    static int genreId(const QString &genre);

    explicit DemoLibrary(QString folder);

    const QList<DemoAlbum> &albums() const { return albums_; }
    const DemoAlbum *album(qint64 id) const;
    int trackCount() const;

    // Writes every track; false (with a message on standard error) when one cannot be written.
    bool writeFiles() const;
    QString trackPath(const DemoAlbum &album, qsizetype trackIndex) const;
    // The play time that players measure, as "m:ss".
    static QString durationText(const DemoTrack &track);
    // The album's cover at size x size pixels, JPEG-encoded.
    static QByteArray coverJpeg(const DemoAlbum &album, int size);

private:
    static QImage cover(const DemoAlbum &album);

    QString folder_;
    QList<DemoAlbum> albums_;
};
