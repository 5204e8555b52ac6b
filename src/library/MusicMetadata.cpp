#include "library/MusicMetadata.h"

#include "graphics/ImageData.h"
#include "library/TagReader.h"

#include <QFileInfo>

#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>

#include <optional>

namespace {

QByteArray toBytes(const TagLib::ByteVector &bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The first picture of the formats that keep pictures outside an ID3v2 tag.
std::optional<QByteArray> otherFormatPicture(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt; // never open a pipe or a device
    const TagLib::FileRef ref(path.toUtf8().constData(), false);
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(ref.file())) {
        const TagLib::List<TagLib::FLAC::Picture *> pictures = flac->pictureList();
        if (!pictures.isEmpty())
            return toBytes(pictures.front()->data());
    }
    if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(ref.file()); mp4 && mp4->tag() && mp4->tag()->contains("covr")) {
        const TagLib::MP4::CoverArtList covers = mp4->tag()->item("covr").toCoverArtList();
        if (!covers.isEmpty())
            return toBytes(covers.front().data());
    }
    return std::nullopt;
}

QString presentOr(const QString &value, const TagReader &reader, const QString &fallback)
{
    return reader.hasTag() && !value.isNull() ? value : fallback;
}

} // namespace

MusicMetadata::MusicMetadata(const QUrl &songUrl)
    : url_(songUrl)
{
}

QString MusicMetadata::localPath() const
{
    return url_.isLocalFile() ? url_.toLocalFile() : QString();
}

QString MusicMetadata::getTitle() const
{
    const TagReader reader(localPath());
    const QString path = url_.isLocalFile() ? url_.toLocalFile() : url_.path();
    return presentOr(reader.title(), reader, QFileInfo(path).completeBaseName());
}

QString MusicMetadata::getAlbum() const
{
    const TagReader reader(localPath());
    return presentOr(reader.album(), reader, QStringLiteral(""));
}

QString MusicMetadata::getArtist() const
{
    const TagReader reader(localPath());
    return presentOr(reader.artist(), reader, QStringLiteral(""));
}

QImage MusicMetadata::getArtwork() const
{
    const QString path = localPath();
    std::optional<QByteArray> picture = TagReader(path).albumArt();
    if (!picture && !path.isEmpty())
        picture = otherFormatPicture(path);
    if (!picture)
        return QImage(QStringLiteral(":/images/album-placeholder.png"));
    return graphics::ImageData::decode(*picture);
}
