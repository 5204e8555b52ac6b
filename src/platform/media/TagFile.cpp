#include "media/TagFile.h"

#include <QFileInfo>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>

namespace media {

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

QByteArray fromTagLib(const TagLib::ByteVector &bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The property name under which TagLib's generic view of a file lists each field.
const char *propertyName(TagFile::Field field)
{
    switch (field) {
    case TagFile::Field::Title: return "TITLE";
    case TagFile::Field::Artist: return "ARTIST";
    case TagFile::Field::Album: return "ALBUM";
    case TagFile::Field::Comment: return "COMMENT";
    case TagFile::Field::Genre: return "GENRE";
    }
    return "";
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

TagLib::ID3v2::Tag *id3v2TagOf(const TagLib::FileRef *file)
{
    auto *mpeg = file ? dynamic_cast<TagLib::MPEG::File *>(file->file()) : nullptr;
    return mpeg ? mpeg->ID3v2Tag(false) : nullptr;
}

TagLib::AudioProperties::ReadStyle readStyle(TagFile::Length length)
{
    return length == TagFile::Length::Fast ? TagLib::AudioProperties::Fast : TagLib::AudioProperties::Average;
}

} // namespace

TagFile::TagFile() = default;

TagFile::TagFile(const QString &path, Length length)
    : path_(path)
    , length_(length)
{
    open();
}

TagFile::~TagFile() = default;
TagFile::TagFile(TagFile &&other) noexcept = default;
TagFile &TagFile::operator=(TagFile &&other) noexcept = default;

void TagFile::open()
{
    file_.reset();
    // Opening a pipe would block and a folder or device is no audio file: only regular files open.
    if (path_.isEmpty() || !QFileInfo(path_).isFile())
        return;
    file_ = std::make_unique<TagLib::FileRef>(path_.toUtf8().constData(), length_ != Length::NotRead,
                                              readStyle(length_));
}

TagLib::Tag *TagFile::tag() const
{
    return file_ && !file_->isNull() ? file_->tag() : nullptr;
}

bool TagFile::hasTag() const
{
    return tag() != nullptr;
}

QString TagFile::text(Field field) const
{
    const TagLib::Tag *fileTag = tag();
    if (!fileTag)
        return {};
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
    if (file_->file()->properties().contains(propertyName(field)))
        return QStringLiteral("");
    return {};
}

unsigned TagFile::year() const
{
    const TagLib::Tag *fileTag = tag();
    return fileTag ? fileTag->year() : 0;
}

unsigned TagFile::track() const
{
    const TagLib::Tag *fileTag = tag();
    return fileTag ? fileTag->track() : 0;
}

void TagFile::setText(Field field, const QString &value)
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

void TagFile::setYear(unsigned year)
{
    if (TagLib::Tag *fileTag = tag())
        fileTag->setYear(year);
}

void TagFile::setTrack(unsigned track)
{
    if (TagLib::Tag *fileTag = tag())
        fileTag->setTrack(track);
}

bool TagFile::hasId3v2Tag() const
{
    return id3v2TagOf(file_.get()) != nullptr;
}

std::optional<QByteArray> TagFile::id3v2Picture() const
{
    const TagLib::ID3v2::Tag *id3 = id3v2TagOf(file_.get());
    if (!id3)
        return std::nullopt;
    const TagLib::ID3v2::FrameListMap &frames = id3->frameListMap();
    const auto pictures = frames.find("APIC");
    if (pictures == frames.end() || pictures->second.isEmpty())
        return std::nullopt;
    const auto *picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame *>(pictures->second.front());
    if (!picture)
        return std::nullopt;
    return fromTagLib(picture->picture());
}

void TagFile::setId3v2Picture(const QByteArray &bytes)
{
    TagLib::ID3v2::Tag *id3 = id3v2TagOf(file_.get());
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

std::optional<QByteArray> TagFile::firstPicture() const
{
    if (std::optional<QByteArray> picture = id3v2Picture())
        return picture;
    if (!file_ || file_->isNull())
        return std::nullopt;
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file_->file())) {
        const TagLib::List<TagLib::FLAC::Picture *> pictures = flac->pictureList();
        if (!pictures.isEmpty())
            return fromTagLib(pictures.front()->data());
    }
    if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file_->file()); mp4 && mp4->tag() && mp4->tag()->contains("covr")) {
        const TagLib::MP4::CoverArtList covers = mp4->tag()->item("covr").toCoverArtList();
        if (!covers.isEmpty())
            return fromTagLib(covers.front().data());
    }
    return std::nullopt;
}

std::optional<qint64> TagFile::lengthMilliseconds() const
{
    const TagLib::AudioProperties *properties = file_ && !file_->isNull() ? file_->audioProperties() : nullptr;
    if (!properties)
        return std::nullopt;
    return properties->lengthInMilliseconds();
}

bool TagFile::save()
{
    if (!file_ || file_->isNull() || !writeTags())
        return false;
    // TagLib buffers its writes until the file is closed: opening it again puts them in the file,
    // for whoever reads it next, and leaves this object on what was written.
    open();
    return true;
}

bool TagFile::writeTags()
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

} // namespace media
