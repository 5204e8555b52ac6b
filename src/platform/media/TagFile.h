#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace TagLib {
class FileRef;
class Tag;
}

namespace media {

// An audio file opened for its tags, its pictures and its length: the one place in the program that
// opens files with TagLib. Each TagFile opens its file once, when it is made (and again after a
// save, which TagLib needs to put the writes in the file); nothing is cached on top of TagLib.
//
// Only regular files open: a folder, a device or a pipe named like audio holds nothing (opening a
// pipe would block). A file of a type TagLib does not know, a missing file and a damaged file that
// TagLib refuses all hold nothing either; no call raises or logs. Changes stay in memory until
// save(). A TagFile serves one thread at a time.
class TagFile {
public:
    // How much of the audio is read when the file opens. The length costs a read of the audio's
    // headers (Fast) or of more of them where the format needs it for a better figure (Average).
    enum class Length { NotRead, Fast, Average };
    enum class Field { Title, Artist, Album, Comment, Genre };

    // No file.
    TagFile();
    TagFile(const QString &path, Length length);
    ~TagFile();
    TagFile(TagFile &&other) noexcept;
    TagFile &operator=(TagFile &&other) noexcept;
    TagFile(const TagFile &) = delete;
    TagFile &operator=(const TagFile &) = delete;

    // Whether the file opened and has a tag to read and write.
    bool hasTag() const;

    // The field's text: null when there is no tag or the tag lacks the field, "" when the field is
    // there but empty.
    QString text(Field field) const;
    // 0 when there is no tag or the tag lacks the number.
    unsigned year() const;
    unsigned track() const;
    // Without a tag the setters change nothing. A null text clears the field as "" does; so does 0.
    void setText(Field field, const QString &value);
    void setYear(unsigned year);
    void setTrack(unsigned track);

    // Whether the file is an MPEG file, whose ID3v2 tag is the one tag whose pictures are read and
    // written here (an MPEG file without one gets an empty one, which a save writes).
    bool hasId3v2Tag() const;
    // The picture bytes of the first "APIC" frame of an MPEG file's ID3v2 tag, whole and as stored;
    // nothing for other files, a file without such a frame, or a first frame that is not a picture.
    std::optional<QByteArray> id3v2Picture() const;
    // Replaces every picture of an MPEG file's ID3v2 tag by one front cover holding the bytes,
    // labelled with the MIME type they show ("image/png", "image/jpeg", ...); empty bytes leave no
    // picture. Other files are left unchanged.
    void setId3v2Picture(const QByteArray &bytes);
    // The file's first picture whatever its kind: id3v2Picture() for an MPEG file, the first
    // picture of a FLAC file, the first cover of an MP4 file.
    std::optional<QByteArray> firstPicture() const;

    // The length of the audio as the file's audio properties give it; nothing when they were not
    // read (Length::NotRead) or the file has none.
    std::optional<qint64> lengthMilliseconds() const;

    // Writes every change to the file, then opens it again so that this object and whoever reads
    // the file next see what was written; false when there is no file or the write fails. An MP3
    // keeps its ID3v2 version (2.3 stays 2.3) and gains no tag type it did not have.
    bool save();

private:
    void open();
    bool writeTags();
    TagLib::Tag *tag() const;

    QString path_;
    Length length_ = Length::NotRead;
    std::unique_ptr<TagLib::FileRef> file_; // null when nothing is open
};

} // namespace media
