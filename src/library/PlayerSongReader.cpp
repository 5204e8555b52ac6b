#include "library/PlayerSongReader.h"

#include "library/AlbumArtwork.h"
#include "library/TagReader.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Song.h"

#include "foundation/KeyedArchive.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QFileInfo>

namespace {

Song *liveRecord(store::ManagedObjectContext &context, const store::ObjectId &id)
{
    // A null id means the song had no record, so no lookup is made.
    if (id.isNull())
        return nullptr;
    auto *song = dynamic_cast<Song *>(context.existingObjectWithId(id));
    // An object of another type casts to null, and a record marked deleted is refused, so the
    // lookup goes on by path.
    return song && !song->isDeleted() ? song : nullptr;
}

Song *recordForPath(store::ManagedObjectContext &context, const QString &path)
{
    store::FetchRequest request(QStringLiteral("Song"), store::Predicate::equal(QStringLiteral("songPath"), path));
    // One match is enough, so the fetch stops at the first.
    request.fetchLimit = 1;
    const auto found = context.executeFetchRequest(request);
    // A failed fetch is treated like no match.
    if (!found || found->empty())
        return nullptr;
    return dynamic_cast<Song *>(found->front());
}

} // namespace

PlayerSong PlayerSongReader::read(store::ManagedObjectContext *context, const QString &path,
                                  const store::ObjectId &recordId)
{
    if (auto values = fromLibrary(context, path, recordId))
        return *std::move(values);
    return fromFile(path);
}

std::optional<PlayerSong> PlayerSongReader::fromLibrary(store::ManagedObjectContext *context, const QString &path,
                                                        const store::ObjectId &recordId)
{
    // Without a context the library is skipped and read falls back to the file.
    if (!context)
        return std::nullopt;
    Song *song = liveRecord(*context, recordId);
    if (!song)
        song = recordForPath(*context, path);
    if (!song)
        return std::nullopt;
    return fromRecord(*song, path);
}

PlayerSong PlayerSongReader::fromRecord(const Song &song, const QString &path)
{
    PlayerSong values;
    values.path = path;
    values.recordId = song.objectId();
    values.title = song.name();
    if (const Artist *artist = song.artist())
        values.artist = artist->name();
    // Without an album the cover, blurred image and colours stay empty; without an artist, the
    // artist name does.
    if (const Album *album = song.album()) {
        values.album = album->name();
        values.albumArt = album->albumArt();
        values.blurriedImage = album->blurriedImage();
        values.albumColors = foundation::KeyedArchive::unarchiveColors(album->colors());
    }
    return values;
}

PlayerSong PlayerSongReader::fromFile(const QString &path)
{
    const TagReader reader(path);
    const bool tagged = reader.hasTag();
    const auto field = [tagged](const QString &value, const QString &fallback) {
        // The fallback is used for an untagged file or a null field; an empty but non-null tag
        // value is kept as it is.
        return tagged && !value.isNull() ? value : fallback;
    };
    PlayerSong values;
    values.path = path;
    // completeBaseName drops only the last suffix: "/music/a.b.mp3" gives "a.b".
    values.title = field(reader.title(), QFileInfo(path).completeBaseName());
    values.artist = field(reader.artist(), QStringLiteral(""));
    values.album = field(reader.album(), QStringLiteral(""));
    values.albumArt = reader.albumArt().value_or(AlbumArtwork::placeholderCover());
    return values;
}

PlayerSong PlayerSongReader::untagged(const QString &path)
{
    PlayerSong values;
    values.path = path;
    // Unlike fromFile, no placeholder cover is set here, so albumArt stays empty.
    values.title = QFileInfo(path).completeBaseName();
    return values;
}
