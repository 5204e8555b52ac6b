/*
 * Wraps one media::TagFile opened by path and forwards reads, edits and save to it. Each
 * loadFileAtPath replaces the file object, so edits not yet saved are dropped. Text getters go
 * through text(), which handles the case of no tag. Cover calls reach only an ID3v2 tag, while
 * firstPicture also covers other formats.
 */
#include "library/TagReader.h"

#include <limits>

using Field = media::TagFile::Field;

TagReader::TagReader() = default;

TagReader::TagReader(const QString &path)
{
    loadFileAtPath(path);
}

TagReader::~TagReader() = default;

void TagReader::loadFileAtPath(const QString &path)
{
    path_ = path;
    // A null path gets a default TagFile with no file behind it; otherwise the length is computed
    // at Average accuracy.
    file_ = path.isNull() ? media::TagFile() : media::TagFile(path, media::TagFile::Length::Average);
}

QString TagReader::path() const
{
    return path_;
}

bool TagReader::save()
{
    return file_.save();
}

bool TagReader::doubleSave()
{
    return save() && save();
}

bool TagReader::hasTag() const
{
    return file_.hasTag();
}

QString TagReader::text(Field field) const
{
    // Without any tag every field reads as empty text rather than as missing, so callers that put
    // defaults in place of missing fields leave such a file's names empty.
    if (!file_.hasTag())
        return QStringLiteral("");
    return file_.text(field);
}

QString TagReader::title() const { return text(Field::Title); }
QString TagReader::artist() const { return text(Field::Artist); }
QString TagReader::album() const { return text(Field::Album); }
QString TagReader::comment() const { return text(Field::Comment); }
QString TagReader::genre() const { return text(Field::Genre); }
void TagReader::setTitle(const QString &title) { file_.setText(Field::Title, title); }
void TagReader::setArtist(const QString &artist) { file_.setText(Field::Artist, artist); }
void TagReader::setAlbum(const QString &album) { file_.setText(Field::Album, album); }
void TagReader::setComment(const QString &comment) { file_.setText(Field::Comment, comment); }
void TagReader::setGenre(const QString &genre) { file_.setText(Field::Genre, genre); }

unsigned TagReader::year() const
{
    return file_.hasTag() ? file_.year() : 2000;
}

unsigned TagReader::track() const
{
    return file_.track();
}

void TagReader::setYear(std::optional<unsigned> year)
{
    // TagFileWriter passes tagNumber's result straight in, so typed text that parses to none, such
    // as "abc", clears the year.
    file_.setYear(year.value_or(0));
}

void TagReader::setTrack(std::optional<unsigned> track)
{
    file_.setTrack(track.value_or(0));
}

std::optional<QByteArray> TagReader::albumArt() const
{
    return file_.id3v2Picture();
}

bool TagReader::carriesAlbumArt() const
{
    // TagFileWriter compares the read-back cover only when this is true, so a file without an
    // ID3v2 tag skips that check.
    return file_.hasId3v2Tag();
}

std::optional<QByteArray> TagReader::firstPicture() const
{
    return file_.firstPicture();
}

void TagReader::setAlbumArt(const QByteArray &bytes)
{
    file_.setId3v2Picture(bytes);
}

double TagReader::lengthInSeconds() const
{
    const std::optional<qint64> milliseconds = file_.lengthMilliseconds();
    // For example, 215500 ms gives 215.5 s. A NaN fails TagFileWriter's !(length > 0) test,
    // because NaN compares false, so such a file is refused as not audio.
    return milliseconds ? static_cast<double>(*milliseconds) / 1000.0 : std::numeric_limits<double>::quiet_NaN();
}
