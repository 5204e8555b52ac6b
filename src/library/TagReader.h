#pragma once

#include "media/TagFile.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The application's one door to the tags inside audio files: one file opened by path (through the
// platform's media::TagFile, the only code that opens files with TagLib), whose common fields are
// read and written in place and written back by save(). Changes stay in memory until then. A
// reader serves one thread at a time.
//
// Text fields answer "" when there is no tag at all (no path, or a file TagLib does not open), a
// null QString when the tag lacks the field, and the field's text otherwise (an empty but present
// field gives "").
class TagReader {
public:
    TagReader();
    explicit TagReader(const QString &path);
    ~TagReader();
    TagReader(const TagReader &) = delete;
    TagReader &operator=(const TagReader &) = delete;

    // Opens the file at the path in place of the previous one; a null path leaves no file open.
    // Only regular files are opened: a folder, a device or a pipe named like audio has no tag.
    void loadFileAtPath(const QString &path);
    QString path() const;

    // Writes every change to the file; false when there is no file or the write fails. An MP3 keeps
    // its ID3v2 version (2.3 stays 2.3) and gains no tag type it did not have.
    bool save();
    // save(), and once more only when the first succeeded; true when both did.
    bool doubleSave();

    bool hasTag() const;

    QString title() const;
    QString artist() const;
    QString album() const;
    QString comment() const;
    QString genre() const;
    // 2000 without a tag; 0 when the tag has no year.
    unsigned year() const;
    // 0 without a tag or when the tag has no track number.
    unsigned track() const;

    // A null text clears the field as "" does. Without a tag the setters change nothing.
    void setTitle(const QString &title);
    void setArtist(const QString &artist);
    void setAlbum(const QString &album);
    void setComment(const QString &comment);
    void setGenre(const QString &genre);
    // No number clears the field, as 0 does.
    void setYear(std::optional<unsigned> year);
    void setTrack(std::optional<unsigned> track);

    // The picture bytes of the first "APIC" frame of an MPEG file's ID3v2 tag, whole and as
    // stored; nothing for other files, a file without such a frame, or a first frame that is not
    // a picture.
    std::optional<QByteArray> albumArt() const;
    // Whether the file has a tag that holds pictures (an MPEG file's ID3v2 tag).
    bool carriesAlbumArt() const;
    // The file's first picture whatever its kind: albumArt() for an MPEG file, the first picture of
    // a FLAC file, the first cover of an MP4 file. Shown to the user, never written.
    std::optional<QByteArray> firstPicture() const;
    // Replaces every picture of an MPEG file's ID3v2 tag by one front cover holding the bytes,
    // labelled with their MIME type ("image/png", "image/jpeg", ...); empty bytes leave no picture.
    // Other files are left unchanged.
    void setAlbumArt(const QByteArray &bytes);

    // The length of the audio in seconds as the file's audio properties give it; NaN when the
    // file has no audio properties.
    double lengthInSeconds() const;

private:
    QString text(media::TagFile::Field field) const;

    QString path_;
    media::TagFile file_;
};
