/*
 * Reads one file's tags on demand. Every getter opens a fresh TagReader on the URL's local path
 * and, through presentOr, falls back when the file has no tag or the field is null.
 */
#include "library/MusicMetadata.h"

#include "graphics/ImageData.h"
#include "library/TagReader.h"

#include <QFileInfo>

#include <optional>

namespace {

QString presentOr(const QString &value, const TagReader &reader, const QString &fallback)
{
    // An empty but non-null value is kept as it is; only a missing tag or a null value takes the
    // fallback.
    return reader.hasTag() && !value.isNull() ? value : fallback;
}

} // namespace

MusicMetadata::MusicMetadata(const QUrl &songUrl)
    : url_(songUrl)
{
}

QString MusicMetadata::localPath() const
{
    // For a URL that is not local, the reader is given an empty path.
    return url_.isLocalFile() ? url_.toLocalFile() : QString();
}

QString MusicMetadata::getTitle() const
{
    const TagReader reader(localPath());
    // The name fallback also works for a URL that is not local. For example, "/music/a.b.mp3"
    // gives "a.b".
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
    const std::optional<QByteArray> picture = TagReader(localPath()).firstPicture();
    // With no picture, the placeholder is loaded from the application's resources.
    if (!picture)
        return QImage(QStringLiteral(":/images/album-placeholder.png"));
    return graphics::ImageData::decode(*picture);
}
