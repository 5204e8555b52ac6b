#include "library/PlayerSongReader.h"

#include "library/AlbumArtwork.h"
#include "library/MusicMetadata.h"
#include "library/TagReader.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Song.h"

#include "foundation/KeyedArchive.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QUrl>

namespace {

Song *liveRecord(store::ManagedObjectContext &context, const store::ObjectId &id)
{
    if (id.isNull())
        return nullptr;
    auto *song = dynamic_cast<Song *>(context.existingObjectWithId(id));
    return song && !song->isDeleted() ? song : nullptr;
}

Song *recordForPath(store::ManagedObjectContext &context, const QString &path)
{
    store::FetchRequest request(QStringLiteral("Song"), store::Predicate::equal(QStringLiteral("songPath"), path));
    request.fetchLimit = 1;
    const auto found = context.executeFetchRequest(request);
    if (!found || found->empty())
        return nullptr;
    return dynamic_cast<Song *>(found->front());
}

} // namespace

PlayerSong PlayerSongReader::read(store::ManagedObjectContext *context, const QString &path,
                                  const store::ObjectId &recordId)
{
    if (context) {
        Song *song = liveRecord(*context, recordId);
        if (!song)
            song = recordForPath(*context, path);
        if (song)
            return fromRecord(*song, path);
    }
    return fromFile(path);
}

PlayerSong PlayerSongReader::fromRecord(const Song &song, const QString &path)
{
    PlayerSong values;
    values.path = path;
    values.recordId = song.objectId();
    values.title = song.name();
    if (const Artist *artist = song.artist())
        values.artist = artist->name();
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
    const MusicMetadata metadata(QUrl::fromLocalFile(path));
    PlayerSong values;
    values.path = path;
    values.title = metadata.getTitle();
    values.artist = metadata.getArtist();
    values.album = metadata.getAlbum();
    values.albumArt = TagReader(path).albumArt().value_or(AlbumArtwork::placeholderCover());
    return values;
}
