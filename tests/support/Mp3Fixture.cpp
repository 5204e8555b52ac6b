/*
 * Writes MP3 fixture files by putting an ID3v2 tag (built with TagLib from the spec's optional
 * fields and an encoded cover) before a run of silent audio frames. The file is written through
 * QSaveFile, so it appears at its path only once it is complete. frameCount ties the audio to
 * whole frames, and measuredSeconds uses the same count, so a test can predict the length a
 * decoder reports. The image helpers make covers: one flat colour, or a busy picture that a seed
 * makes repeatable.
 */
#include "Mp3Fixture.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QSaveFile>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>

#include <cmath>
#include <memory>

namespace testsupport {
namespace {

// 144 * bitrate / sample rate: an average frame is 417.96 bytes, so some frames carry a padding
// byte, spread evenly as an encoder spreads them.
constexpr double averageFrameBytes = 144.0 * 128000.0 / 44100.0;

// Rounds up to whole frames; the 1e-9 keeps a length that is an exact multiple of frameSeconds
// from gaining a frame through floating-point error. For example, 1.0 s / 0.0261224 s = 38.28,
// which gives 39 frames. A zero or negative length gives no frames.
int frameCount(double seconds)
{
    return seconds <= 0 ? 0 : static_cast<int>(std::ceil(seconds / Mp3Fixture::frameSeconds - 1e-9));
}

TagLib::String utf8(const QString &text)
{
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

// Any set optional field or a non-null cover means a tag is written; otherwise tagBytes returns no
// bytes at all.
bool hasTag(const Mp3Spec &spec)
{
    return spec.title || spec.artist || spec.album || spec.year || spec.track || spec.genre || !spec.coverImage.isNull();
}

} // namespace

QByteArray Mp3Fixture::audioFrames(double seconds)
{
    const int frames = frameCount(seconds);
    QByteArray bytes;
    // Room for every frame at its largest size, so appending never reallocates.
    bytes.reserve(static_cast<qsizetype>(frames * (averageFrameBytes + 1)));
    for (int i = 0; i < frames; ++i) {
        // Frame i spans floor(i·417.96) to floor((i+1)·417.96), so the total after n frames stays
        // floor(n·417.96). Frame 0 spans 0 to 417 (417 bytes), and frame 1 spans 417 to 835 (418
        // bytes).
        const auto start = static_cast<qsizetype>(std::floor(i * averageFrameBytes));
        const auto end = static_cast<qsizetype>(std::floor((i + 1) * averageFrameBytes));
        // The 418-byte frames set the header's padding bit, so a decoder expects the extra byte
        // and finds the next sync where it is.
        const bool padded = end - start > 417;
        // Sync, MPEG-1 Layer III without CRC; 128 kbit/s, 44.1 kHz, padding bit; joint stereo, original.
        const char header[4] = {'\xFF', '\xFB', padded ? '\x92' : '\x90', '\x64'};
        bytes.append(header, 4);
        // All-zero side information and main data decode to silence.
        bytes.append(end - start - 4, '\0');
    }
    return bytes;
}

QByteArray Mp3Fixture::coverBytes(const Mp3Spec &spec)
{
    if (spec.coverImage.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes in coverFormat into the in-memory buffer; tagBytes calls this same function, so a
    // test comparing against coverBytes sees the stored picture bytes exactly.
    QImageWriter writer(&buffer, spec.coverFormat);
    writer.setQuality(85);
    writer.write(spec.coverImage);
    return bytes;
}

QByteArray Mp3Fixture::tagBytes(const Mp3Spec &spec)
{
    if (!hasTag(spec))
        return {};
    TagLib::ID3v2::Tag tag;
    if (spec.title)
        tag.setTitle(utf8(*spec.title));
    if (spec.artist)
        tag.setArtist(utf8(*spec.artist));
    if (spec.album)
        tag.setAlbum(utf8(*spec.album));
    if (spec.genre)
        tag.setGenre(utf8(*spec.genre));
    if (spec.year)
        tag.setYear(*spec.year);
    if (spec.track)
        tag.setTrack(*spec.track);
    const QByteArray cover = coverBytes(spec);
    if (!cover.isEmpty()) {
        auto picture = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
        // Only "PNG", in any letter case, is labelled image/png; every other format is labelled
        // image/jpeg.
        picture->setMimeType(QByteArrayView(spec.coverFormat).compare("PNG", Qt::CaseInsensitive) == 0 ? "image/png"
                                                                                                        : "image/jpeg");
        picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        picture->setPicture(TagLib::ByteVector(cover.constData(), static_cast<unsigned>(cover.size())));
        tag.addFrame(picture.release()); // the tag owns its frames
    }
    // render() gives the whole tag, header included, ready to sit before the first audio frame.
    const TagLib::ByteVector rendered = tag.render();
    return QByteArray(rendered.data(), static_cast<qsizetype>(rendered.size()));
}

bool Mp3Fixture::write(const QString &path, const Mp3Spec &spec)
{
    // QSaveFile writes to a temporary file and replaces the path only on commit, so a failed write
    // leaves any earlier file in place, and commit reports the failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(tagBytes(spec));
    file.write(audioFrames(spec.seconds));
    return file.commit();
}

// Uses the same frame count as audioFrames: 1.0 s gives 39 × 0.0261224 ≈ 1.0188 s.
double Mp3Fixture::measuredSeconds(double seconds)
{
    return frameCount(seconds) * frameSeconds;
}

QImage Mp3Fixture::solidImage(int size, const QColor &color)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QImage Mp3Fixture::artworkImage(int size, quint32 seed)
{
    // Every colour, size and position comes from this one generator in a fixed order, so adding or
    // reordering a draw changes the picture for every seed.
    QRandomGenerator random(seed);
    auto anyColor = [&] { return QColor(random.bounded(256), random.bounded(256), random.bounded(256)); };
    QImage image(size, size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size, size);
    gradient.setColorAt(0, anyColor());
    gradient.setColorAt(1, anyColor());
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 12; ++i) {
        painter.setBrush(anyColor());
        painter.setPen(QPen(anyColor(), 1 + random.bounded(6)));
        // qMax keeps the bound at least 1 for sizes below 2, since bounded() needs a positive
        // bound.
        const int side = 20 + random.bounded(qMax(1, size / 2));
        painter.drawEllipse(random.bounded(size), random.bounded(size), side, side);
    }
    painter.end();
    // Grain shifts all three channels of a pixel by the same value in -8..8, clamped to 0..255.
    for (int y = 0; y < size; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            const int grain = random.bounded(17) - 8;
            line[x] = qRgb(qBound(0, qRed(line[x]) + grain, 255), qBound(0, qGreen(line[x]) + grain, 255),
                           qBound(0, qBlue(line[x]) + grain, 255));
        }
    }
    return image;
}

} // namespace testsupport
