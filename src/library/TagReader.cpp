#include "library/TagReader.h"

#include <QFileInfo>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>

#include <limits>

namespace {

TagLib::String toTagLib(const QString &text)
{
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

QString fromTagLib(const TagLib::String &text)
{
    const std::string bytes = text.to8Bit(true);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The property name under which TagLib's generic view of a file lists each field.
const char *propertyName(int field)
{
    static const char *const names[] = {"TITLE", "ARTIST", "ALBUM", "COMMENT", "GENRE"};
    return names[field];
}

// The MIME type of picture bytes by their signature; what is not PNG, GIF or WebP is taken for JPEG.
QString imageMimeType(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("image/png");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QStringLiteral("image/gif");
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QStringLiteral("image/webp");
    return QStringLiteral("image/jpeg");
}

TagLib::ID3v2::Tag *id3v2TagOf(const TagLib::FileRef &file)
{
    auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file.file());
    return mpeg ? mpeg->ID3v2Tag(false) : nullptr;
}

} // namespace

TagReader::TagReader()
    : file_(std::make_unique<TagLib::FileRef>())
{
}

TagReader::TagReader(const QString &path)
    : TagReader()
{
    loadFileAtPath(path);
}

TagReader::~TagReader() = default;

void TagReader::loadFileAtPath(const QString &path)
{
    path_ = path;
    // Opening a pipe would block and a folder or device is no audio file: only regular files open.
    if (path.isNull() || !QFileInfo(path).isFile()) {
        *file_ = TagLib::FileRef();
        return;
    }
    *file_ = TagLib::FileRef(path.toUtf8().constData(), true, TagLib::AudioProperties::Average);
}

QString TagReader::path() const
{
    return path_;
}

bool TagReader::save()
{
    if (file_->isNull() || !writeTags())
        return false;
    // TagLib buffers its writes until the file is closed: opening it again puts them in the file,
    // for whoever reads it next, and leaves this reader on what was written.
    loadFileAtPath(path_);
    return true;
}

bool TagReader::writeTags()
{
    // An MP3 keeps the ID3v2 version it has and gains no tag types it did not have (the edits go
    // into its ID3v2 tag), so that what a save does not touch is written back as it was.
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file_->file())) {
        const TagLib::ID3v2::Tag *id3 = mpeg->ID3v2Tag(false);
        const bool version3 = id3 && id3->header()->majorVersion() == 3;
        int tags = TagLib::MPEG::File::ID3v2;
        if (mpeg->hasID3v1Tag())
            tags |= TagLib::MPEG::File::ID3v1;
        if (mpeg->hasAPETag())
            tags |= TagLib::MPEG::File::APE;
        return mpeg->save(tags, TagLib::File::StripNone, version3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4,
                          TagLib::File::DoNotDuplicate);
    }
    return file_->save();
}

bool TagReader::doubleSave()
{
    return save() && save();
}

TagLib::Tag *TagReader::tag() const
{
    return file_->isNull() ? nullptr : file_->tag();
}

bool TagReader::hasTag() const
{
    return tag() != nullptr;
}

QString TagReader::text(Field field) const
{
    const TagLib::Tag *fileTag = tag();
    if (!fileTag)
        return QStringLiteral("");
    TagLib::String value;
    switch (field) {
    case Field::Title: value = fileTag->title(); break;
    case Field::Artist: value = fileTag->artist(); break;
    case Field::Album: value = fileTag->album(); break;
    case Field::Comment: value = fileTag->comment(); break;
    case Field::Genre: value = fileTag->genre(); break;
    }
    if (!value.isEmpty())
        return fromTagLib(value);
    // TagLib answers the same empty string for an absent field and an empty one; only the
    // file's list of properties tells them apart.
    if (file_->file()->properties().contains(propertyName(static_cast<int>(field))))
        return QStringLiteral("");
    return {};
}

void TagReader::setText(Field field, const QString &value)
{
    TagLib::Tag *fileTag = tag();
    if (!fileTag)
        return;
    const TagLib::String converted = toTagLib(value);
    switch (field) {
    case Field::Title: fileTag->setTitle(converted); break;
    case Field::Artist: fileTag->setArtist(converted); break;
    case Field::Album: fileTag->setAlbum(converted); break;
    case Field::Comment: fileTag->setComment(converted); break;
    case Field::Genre: fileTag->setGenre(converted); break;
    }
}

QString TagReader::title() const { return text(Field::Title); }
QString TagReader::artist() const { return text(Field::Artist); }
QString TagReader::album() const { return text(Field::Album); }
QString TagReader::comment() const { return text(Field::Comment); }
QString TagReader::genre() const { return text(Field::Genre); }
void TagReader::setTitle(const QString &title) { setText(Field::Title, title); }
void TagReader::setArtist(const QString &artist) { setText(Field::Artist, artist); }
void TagReader::setAlbum(const QString &album) { setText(Field::Album, album); }
void TagReader::setComment(const QString &comment) { setText(Field::Comment, comment); }
void TagReader::setGenre(const QString &genre) { setText(Field::Genre, genre); }

unsigned TagReader::year() const
{
    const TagLib::Tag *fileTag = tag();
    return fileTag ? fileTag->year() : 2000;
}

unsigned TagReader::track() const
{
    const TagLib::Tag *fileTag = tag();
    return fileTag ? fileTag->track() : 0;
}

void TagReader::setYear(std::optional<unsigned> year)
{
    if (TagLib::Tag *fileTag = tag())
        fileTag->setYear(year.value_or(0));
}

void TagReader::setTrack(std::optional<unsigned> track)
{
    if (TagLib::Tag *fileTag = tag())
        fileTag->setTrack(track.value_or(0));
}

std::optional<QByteArray> TagReader::albumArt() const
{
    const TagLib::ID3v2::Tag *id3 = id3v2TagOf(*file_);
    if (!id3)
        return std::nullopt;
    const TagLib::ID3v2::FrameListMap &frames = id3->frameListMap();
    const auto pictures = frames.find("APIC");
    if (pictures == frames.end() || pictures->second.isEmpty())
        return std::nullopt;
    const auto *picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame *>(pictures->second.front());
    if (!picture)
        return std::nullopt;
    const TagLib::ByteVector bytes = picture->picture();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool TagReader::carriesAlbumArt() const
{
    return id3v2TagOf(*file_) != nullptr;
}

void TagReader::setAlbumArt(const QByteArray &bytes)
{
    TagLib::ID3v2::Tag *id3 = id3v2TagOf(*file_);
    if (!id3)
        return;
    id3->removeFrames("APIC");
    if (bytes.isEmpty())
        return;
    auto picture = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
    picture->setPicture(TagLib::ByteVector(bytes.constData(), static_cast<unsigned>(bytes.size())));
    picture->setMimeType(toTagLib(imageMimeType(bytes)));
    picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    id3->addFrame(picture.release()); // the tag owns its frames
}

double TagReader::lengthInSeconds() const
{
    const TagLib::AudioProperties *properties = file_->isNull() ? nullptr : file_->audioProperties();
    if (!properties)
        return std::numeric_limits<double>::quiet_NaN();
    return properties->lengthInMilliseconds() / 1000.0;
}
