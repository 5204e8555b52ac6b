#include "library/LibraryImport.h"

#include "foundation/Log.h"
#include "library/AlbumArtwork.h"
#include "library/DurationText.h"
#include "library/ImportGate.h"
#include "library/TagReader.h"
#include "store/Error.h"
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"

using foundation::Log;
using store::Predicate;

namespace {

QString orDefault(const QString &value, const char *fallback)
{
    return value.isNull() ? QString::fromLatin1(fallback) : value;
}

QString describeAlbum(const store::ManagedObject &album)
{
    return QStringLiteral("<Album %1> name: %2").arg(album.objectId().toString(), album.valueForKey("name").toString());
}

} // namespace

LibraryImport::LibraryImport(store::ManagedObjectContext &context)
    : context_(context)
{
}

LibraryImport::LibraryImport(std::shared_ptr<store::PersistentStoreCoordinator> coordinator)
    : ownContext_(std::make_unique<store::ManagedObjectContext>(std::move(coordinator),
                                                                store::ManagedObjectContext::ConcurrencyType::PrivateQueue))
    , context_(*ownContext_)
{
}

LibraryImport::~LibraryImport() = default;

QString LibraryImport::convertTimeFromSeconds(const QString &seconds)
{
    return DurationText::fromSecondsText(seconds);
}

LibraryImport::FileTags LibraryImport::readFile(const QString &path)
{
    const TagReader tag(path);
    FileTags file;
    file.path = path;
    // A file TagLib cannot open answers "" rather than nothing, so it keeps empty names.
    file.title = orDefault(tag.title(), "Unknown Title");
    file.artist = orDefault(tag.artist(), "Unknown Artist");
    file.album = orDefault(tag.album(), "Unknown Album");
    file.track = tag.track();
    file.year = tag.year();
    file.duration = DurationText::fromSeconds(tag.lengthInSeconds());
    file.cover = tag.albumArt();
    return file;
}

void LibraryImport::preformFileImportWithFile(const QString &path)
{
    const FileTags file = readFile(path);
    const ImportGate::SingleTurn turn(ImportGate::instance());
    if (record(file, &LibraryImport::setArtwork))
        save();
}

store::ManagedObject *LibraryImport::record(const FileTags &file, const NewAlbumHandler &onNewAlbum)
{
    if (file.duration == QLatin1String("0:00"))
        return nullptr;

    const auto artists = searchForEntity("Artist", Predicate::equal("name", file.artist), "name", true);
    if (!artists || artists->empty()) {
        store::ManagedObject *artist = createArtistObject();
        store::ManagedObject *album = createAlbumObject();
        store::ManagedObject *song = createSongObject();
        artist->setValueForKey(file.artist, "name");
        album->setValueForKey(file.album, "name");
        onNewAlbum(*album, file.cover);
        fillSong(*song, file);
        song->setObjectForKey(artist, "artist");
        artist->addObjectForKey(album, "albums");
        album->addObjectForKey(song, "songs");
        return song;
    }

    store::ManagedObject *artist = artists->front();
    const auto albums = searchForEntity(
        "Album", Predicate::equal("name", file.album) && Predicate::equal("artist", artist), "name", true);
    if (!albums || albums->empty()) {
        store::ManagedObject *album = createAlbumObject();
        store::ManagedObject *song = createSongObject();
        artist->addObjectForKey(album, "albums");
        artist->addObjectForKey(song, "songs");
        album->addObjectForKey(song, "songs");
        album->setValueForKey(file.album, "name");
        onNewAlbum(*album, file.cover);
        fillSong(*song, file);
        return song;
    }

    store::ManagedObject *album = albums->front();
    Log::write(QStringLiteral("Album exists..will try to add song to album"));
    Log::write(QStringLiteral("This is my album object === %1").arg(describeAlbum(*album)));
    // Two different songs of one album can share a length; only the title tells them apart. Naming
    // the album found lets the store go straight to its songs.
    const auto sameSong = searchForEntity("Song",
                                          Predicate::equal("album", album)
                                              && Predicate::equal("album.name", file.album)
                                              && Predicate::equal("artist.name", file.artist)
                                              && Predicate::equal("duration", file.duration)
                                              && Predicate::equal("name", file.title),
                                          "name", true);
    if (sameSong && !sameSong->empty())
        return nullptr;
    store::ManagedObject *song = createSongObject();
    fillSong(*song, file);
    artist->addObjectForKey(song, "songs");
    album->addObjectForKey(song, "songs");
    return song;
}

void LibraryImport::fillSong(store::ManagedObject &song, const FileTags &file) const
{
    song.setValueForKey(file.title, "name");
    song.setValueForKey(static_cast<qint64>(file.track), "track");
    song.setValueForKey(QString::number(file.year), "year");
    song.setValueForKey(file.duration, "duration");
    song.setValueForKey(file.path, "songPath");
}

void LibraryImport::setArtwork(store::ManagedObject &album, const std::optional<QByteArray> &cover)
{
    const AlbumArtwork::Set artwork = AlbumArtwork::fromCover(cover);
    album.setValueForKey(artwork.albumArt, "albumArt");
    album.setValueForKey(artwork.colors, "colors");
    if (!artwork.blurriedImage.isEmpty())
        album.setValueForKey(artwork.blurriedImage, "blurriedImage");
}

bool LibraryImport::save()
{
    store::Error error;
    if (context_.save(&error))
        return true;
    // The store has already dropped this save's changes: nothing of the file stays half-recorded.
    Log::write(QStringLiteral("Whoops, couldn't save: %1").arg(error.message()));
    return false;
}

store::ManagedObject *LibraryImport::createArtistObject()
{
    return context_.insertNewObject("Artist");
}

store::ManagedObject *LibraryImport::createAlbumObject()
{
    return context_.insertNewObject("Album");
}

store::ManagedObject *LibraryImport::createSongObject()
{
    return context_.insertNewObject("Song");
}

std::optional<std::vector<store::ManagedObject *>>
LibraryImport::searchForEntity(const QString &entityName, const Predicate &predicate, const QString &sortKey,
                               bool ascending)
{
    std::vector<store::SortDescriptor> sort;
    if (!sortKey.isEmpty())
        sort.push_back({sortKey, ascending});
    Log::write(QStringLiteral("fetching"));
    auto found = context_.executeFetchRequest(store::FetchRequest(entityName, predicate, std::move(sort)));
    if (!found)
        Log::write(QStringLiteral("Couldn't get object for entity %1").arg(entityName));
    return found;
}
