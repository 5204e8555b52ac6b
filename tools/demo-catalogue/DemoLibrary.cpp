/*
 * Holds the demo albums, the five made up here followed by the genre chart albums, and draws their
 * covers. writeFiles writes each track as a tagged MP3 of a generated tune under folder/<album
 * id>/<track>.mp3. cover paints one 400-pixel image per album, which writeFiles embeds in each tag
 * and coverJpeg scales for the servers. genreId maps genre names to the numbers the charts filter
 * by.
 */
#include "DemoLibrary.h"

#include "DemoGenreAlbums.h"

#include "DemoAudio.h"

#include "support/Mp3Fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>

#include <cmath>
#include <cstdio>

namespace {

QList<DemoAlbum> madeUpAlbums()
{
    return {
        {900101, "Northern Lights", "The Glass Harbour", "Pop", "2014-03-17T07:00:00Z",
         QString::fromUtf8("℗ 2014 Driftwood Records"), 11,
         {{"Paper Moons", 31}, {"Signal Fires", 27}, {"Slow Tide", 36}}},
        {900102, "Concrete Bloom", "Static Orchard", "Rock", "2012-09-03T07:00:00Z",
         QString::fromUtf8("℗ 2012 Ironside Music"), 23,
         {{"Iron Sky", 29}, {"Rust & Roses", 33}, {"Breakwater", 25}}},
        {900103, "Night Circuits", "Vela Nova", "Electro", "2015-11-20T08:00:00Z",
         QString::fromUtf8("℗ 2015 Lowlight Audio"), 37,
         {{"Neon Rain", 34}, {"Pulse Lines", 28}, {"Afterglow", 40}, {"Low Orbit", 26}}},
        {900104, "Blue Hour Sessions", "Mara Quintet", "Jazz", "2011-05-09T07:00:00Z",
         QString::fromUtf8("℗ 2011 Late Ferry Records"), 41,
         {{"Smoke Rings", 38}, {"Late Ferry", 30}, {QString::fromUtf8("Café Noir"), 32}}},
        {900105, QString::fromUtf8("Små Ljus"), QString::fromUtf8("Åsa Lind"), "Songwriter", "2013-01-28T08:00:00Z",
         QString::fromUtf8("℗ 2013 Nordvind"), 53,
         {{"Vinterljus", 29}, {QString::fromUtf8("Hemåt"), 35}, {"Glasberg", 27}}},
    };
}

} // namespace

int DemoLibrary::genreId(const QString &genre)
{
    // A name missing from the table gives 0, and the chart filter treats a requested 0 as all
    // genres, so an album with such a genre appears only in charts asked for genre 0 or 1.
    static const QHash<QString, int> ids{
        {"Alternative", 20}, {"Blues", 2},     {"Classical", 5}, {"Country", 6},    {"Dance", 17},
        {"Electro", 7},      {"Fitness", 50},  {"Hip-Hop", 18},  {"Jazz", 11},      {"Latino", 12},
        {"Pop", 14},         {"R&B", 15},      {"Raggae", 24},   {"Religious", 22}, {"Rock", 21},
        {"Songwriter", 10},
    };
    return ids.value(genre, 0);
}

// The order fixes the slider, featured and more positions and the order of search results.
DemoLibrary::DemoLibrary(QString folder) : folder_(std::move(folder)), albums_(madeUpAlbums() + genreChartAlbums()) {}

const DemoAlbum *DemoLibrary::album(qint64 id) const
{
    // A linear scan that returns the first match. The pointer points into albums_ and stays valid
    // as long as the library does, since nothing changes the list after construction.
    for (const DemoAlbum &candidate : albums_) {
        if (candidate.id == id)
            return &candidate;
    }
    return nullptr;
}

int DemoLibrary::trackCount() const
{
    int count = 0;
    for (const DemoAlbum &album : albums_)
        count += int(album.tracks.size());
    return count;
}

bool DemoLibrary::writeFiles() const
{
    for (const DemoAlbum &album : albums_) {
        // The track at index 0 shares its folder with every track of the album, so one mkpath per
        // album creates folder/<id> and any missing parents.
        if (!QDir().mkpath(QFileInfo(trackPath(album, 0)).absolutePath())) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(folder_));
            return false;
        }
        const QImage artwork = cover(album);
        for (qsizetype i = 0; i < album.tracks.size(); ++i) {
            testsupport::Mp3Spec spec;
            spec.seconds = album.tracks[i].seconds;
            spec.title = album.tracks[i].title;
            spec.artist = album.artist;
            spec.album = album.name;
            // "2014-03-17T07:00:00Z" gives 2014; a date that does not start with four digits gives
            // 0.
            spec.year = album.releaseDate.left(4).toUInt();
            spec.track = unsigned(i + 1);
            spec.genre = album.genre;
            spec.coverImage = artwork;
            // The seed differs for each track: the third track of an album with cover seed 11 gets
            // 11 · 31 + 2 = 343.
            const QByteArray audio = DemoAudio::tune(spec.seconds, album.coverSeed * 31 + quint32(i));
            QFile file(trackPath(album, i));
            // An empty tune means the encoder failed. The tag bytes go before the frames, and the
            // first failure stops the loop, leaving the files already written in place.
            if (audio.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || file.write(testsupport::Mp3Fixture::tagBytes(spec) + audio) < 0) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(trackPath(album, i)));
                return false;
            }
        }
    }
    return true;
}

QString DemoLibrary::trackPath(const DemoAlbum &album, qsizetype trackIndex) const
{
    // Track indexes are zero-based but file names one-based: index 0 of album 900101 is
    // <folder>/900101/1.mp3.
    return QStringLiteral("%1/%2/%3.mp3").arg(folder_).arg(album.id).arg(trackIndex + 1);
}

QString DemoLibrary::durationText(const DemoTrack &track)
{
    const int seconds = int(std::lround(testsupport::Mp3Fixture::measuredSeconds(track.seconds)));
    // Minutes, then seconds padded to two digits: 75 s gives "1:15", 9 s gives "0:09".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QByteArray DemoLibrary::coverJpeg(const DemoAlbum &album, int size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Ignoring the aspect ratio keeps the result exactly size × size, and the square source is not
    // distorted; each call redraws the cover.
    cover(album).scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(&buffer, "JPEG", 90);
    return bytes;
}

QImage DemoLibrary::cover(const DemoAlbum &album)
{
    QImage image = testsupport::Mp3Fixture::artworkImage(400, album.coverSeed);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom 110 rows are darkened so the white album name and artist stay readable over any
    // artwork.
    painter.fillRect(QRect(0, 290, 400, 110), QColor(0, 0, 0, 150));
    QFont font = painter.font();
    font.setPixelSize(34);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(20, 298, 360, 50), Qt::AlignLeft | Qt::AlignVCenter, album.name);
    font.setPixelSize(24);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(20, 344, 360, 40), Qt::AlignLeft | Qt::AlignVCenter, album.artist);
    return image;
}
