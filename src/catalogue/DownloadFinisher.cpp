/*
 * Checks that a staged download is an MP3, tags it, and moves it to a free name in the music
 * folder. run keeps a fixed order: a content problem removes the staged file before anything else,
 * tagging comes before the gate is committed so a cancel can still win while tags are written, and
 * a failed tag does not stop the move. Every failing path removes the staged file and returns an
 * Outcome whose path is empty.
 */
#include "catalogue/DownloadFinisher.h"

#include "catalogue/DownloadFileName.h"

#include "library/TagFileWriter.h"

#include "foundation/FileMover.h"
#include "foundation/Log.h"

#include <QCoreApplication>
#include <QFile>

namespace {

QString translated(const char *text)
{
    // Strings are looked up under the "DownloadFinisher" translation context.
    return QCoreApplication::translate("DownloadFinisher", text);
}

bool isRefusedType(const QString &mediaType)
{
    // Lowered first, so "Text/HTML" and "application/JSON" are refused as well; an empty type is
    // never refused and leaves the decision to the first bytes.
    const QString type = mediaType.toLower();
    return type.startsWith(QLatin1String("text/")) || type.startsWith(QLatin1String("image/"))
           || type.contains(QLatin1String("html")) || type.contains(QLatin1String("json"))
           || type.contains(QLatin1String("xml")) || type.contains(QLatin1String("javascript"));
}

bool startsWithId3(const QByteArray &bytes)
{
    return bytes.startsWith("ID3");
}

// An MPEG audio frame header: eleven set sync bits, a known version and layer, a bitrate index
// that is neither free nor bad, and a known sample rate.
bool startsWithMpegFrame(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return false;
    const auto b1 = quint8(bytes[0]);
    const auto b2 = quint8(bytes[1]);
    const auto b3 = quint8(bytes[2]);
    // Traced for FF FB 90: 0xFB & 0xE0 is 0xE0 (sync), (0xFB >> 3) & 3 is 3, (0xFB >> 1) & 3 is 1,
    // and 0x90 gives bitrate 9 and sample rate 0, so it passes.
    const bool sync = b1 == 0xff && (b2 & 0xe0) == 0xe0;
    const bool version = ((b2 >> 3) & 0x3) != 0x1;
    const bool layer = ((b2 >> 1) & 0x3) != 0x0;
    const int bitrate = (b3 >> 4) & 0xf;
    const int sampleRate = (b3 >> 2) & 0x3;
    return sync && version && layer && bitrate != 0 && bitrate != 0xf && sampleRate != 0x3;
}

QByteArray firstBytesOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields no bytes, and a short file yields fewer than four; both
    // then fail the checks.
    return file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
}

} // namespace

std::optional<QString> DownloadFinisher::contentProblem(const QByteArray &firstBytes, const QString &mediaType)
{
    // The declared type is checked before the bytes, so its message wins when both are wrong.
    if (isRefusedType(mediaType))
        return translated("The server sent \"%1\" instead of an MP3 file.").arg(mediaType);
    if (!startsWithId3(firstBytes) && !startsWithMpegFrame(firstBytes))
        return translated("The server did not send an MP3 file.");
    return std::nullopt;
}

// Through a copy that is read back before it takes the file's place: TagLib does not report a write
// that ran out of room, and a file it left half rewritten would go into the music folder.
bool DownloadFinisher::writeTags(const QString &path, const TrackMetadata &metadata)
{
    TagEdits edits;
    edits.set(TagField::Title, metadata.trackName);
    edits.set(TagField::Artist, metadata.artist);
    edits.set(TagField::Album, metadata.album);
    edits.set(TagField::Genre, metadata.genre);
    // Only the first four characters are kept, so "2004-05-01" is tagged as "2004".
    edits.set(TagField::Year, metadata.year.left(4));
    edits.set(TagField::Track, metadata.track);
    if (!metadata.albumArt.isEmpty())
        edits.cover = metadata.albumArt;
    const TagFileWriter::Result written = TagFileWriter().write(path, edits);
    if (!written.ok())
        foundation::Log::write(
            QStringLiteral("Could not tag %1; it is kept with its own tags: %2").arg(path, written.message()));
    return written.ok();
}

DownloadFinisher::Outcome DownloadFinisher::run(const Job &job)
{
    Outcome outcome;
    if (const std::optional<QString> problem = contentProblem(firstBytesOf(job.stagedPath), job.mediaType)) {
        QFile::remove(job.stagedPath);
        outcome.error = *problem;
        return outcome;
    }
    if (job.metadata) {
        outcome.tagged = writeTags(job.stagedPath, *job.metadata);
    }
    // Committing after tagging lets a cancel that arrives during tagging still stop the landing;
    // once this succeeds, a later cancel returns false.
    if (job.gate && !job.gate->commit()) {
        QFile::remove(job.stagedPath);
        outcome.error = translated("The download was cancelled.");
        return outcome;
    }
    // Attempt numbers count from the reserved candidate: with firstCandidate 2, attempt 0 is
    // "<name>-2.mp3" and attempt 1 is "<name>-3.mp3".
    const auto candidate = [&job](int attempt) {
        return DownloadFileName::candidate(job.folder, job.name, job.firstCandidate + attempt);
    };
    const foundation::FileMover::Result moved = foundation::FileMover::moveToFreeName(job.stagedPath, candidate, 1000);
    if (!moved.succeeded()) {
        QFile::remove(job.stagedPath);
        outcome.error = moved.error;
        return outcome;
    }
    outcome.path = moved.path;
    return outcome;
}
