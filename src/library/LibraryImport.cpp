/*
 * Records audio files in the store as linked Artist, Album and Song objects. readFile reads the
 * tags; record finds or creates the artist by name, then the album by name under that artist, then
 * looks for the same song, and returns the song it created or changed, or null. record does not
 * save; preformFileImportWithFile does, under a single-import turn of the gate. getArtistImage
 * makes two blocking HTTP requests to find an artist picture URL.
 */
#include "library/LibraryImport.h"

#include "foundation/Log.h"
#include "library/AlbumArtwork.h"
#include "library/DurationText.h"
#include "library/ImportGate.h"
#include "library/TagReader.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Song.h"
#include "net/HttpClient.h"
#include "services/ArtistInfoAPI.h"
#include "store/Error.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QFileInfo>

using foundation::Log;
using store::Predicate;

namespace {

QString orDefault(const QString &value, const char *fallback)
{
    return value.isNull() ? QString::fromLatin1(fallback) : value;
}

QString describe(const Album &album)
{
    return QStringLiteral("<Album %1> name: %2").arg(album.objectId().toString(), album.name());
}

} // namespace

LibraryImport::LibraryImport(store::ManagedObjectContext &context, ImportGate &gate)
    : context_(context)
    , gate_(gate)
{
}

// The import owns this context, and context_ refers to it for the import's lifetime.
LibraryImport::LibraryImport(std::unique_ptr<store::ManagedObjectContext> context, ImportGate &gate)
    : ownContext_(std::move(context))
    , context_(*ownContext_)
    , gate_(gate)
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
    // Worked out once: the test, the duplicate lookup and the song's field all use it.
    file.duration = DurationText::fromSeconds(tag.lengthInSeconds());
    file.cover = tag.albumArt();
    return file;
}

void LibraryImport::preformFileImportWithFile(const QString &path)
{
    // Tags are read before the turn is taken, so file reading never holds up a scan; the turn
    // lasts to the end of the function and covers the save.
    const FileTags file = readFile(path);
    const ImportGate::SingleTurn turn(gate_);
    // Null means a zero-length file, a failed lookup, a store of another model or a copy of a song
    // whose file is present; nothing is saved then.
    if (record(file, &LibraryImport::setArtwork))
        save();
}

Song *LibraryImport::record(const FileTags &file, const NewAlbumHandler &onNewAlbum)
{
    // Reset on each call, so after a null the caller can tell a failed fetch from a skipped file.
    lookupFailed_ = false;
    // Checked before any fetch, so nothing is looked up or inserted for such a file.
    if (file.duration == QLatin1String("0:00"))
        return nullptr;

    // The artist is matched by name alone; of several, the first in name order is used.
    const auto artists = searchForEntity("Artist", Predicate::equal("name", file.artist), "name", true);
    if (!artists)
        return nullptr;
    if (artists->empty()) {
        Artist *artist = createArtistObject();
        Album *album = createAlbumObject();
        Song *song = createSongObject();
        artist->setName(file.artist);
        album->setName(file.album);
        // Called only for a newly created album, so an existing album's artwork is never worked
        // out again.
        onNewAlbum(*album, file.cover);
        fillSong(*song, file);
        song->setArtist(artist);
        artist->addAlbumsObject(album);
        album->addSongsObject(song);
        return song;
    }

    auto *artist = dynamic_cast<Artist *>(artists->front());
    if (!artist)
        return nullptr; // a store of another model: nothing to link to
    const auto albums = searchForEntity(
        "Album", Predicate::equal("name", file.album) && Predicate::equal("artist", artist), "name", true);
    if (!albums)
        return nullptr;
    if (albums->empty()) {
        Album *album = createAlbumObject();
        Song *song = createSongObject();
        artist->addAlbumsObject(album);
        artist->addSongsObject(song);
        album->addSongsObject(song);
        album->setName(file.album);
        onNewAlbum(*album, file.cover);
        fillSong(*song, file);
        return song;
    }

    auto *album = dynamic_cast<Album *>(albums->front());
    if (!album)
        return nullptr;
    Log::write(QStringLiteral("Album exists..will try to add song to album"));
    Log::write(QStringLiteral("This is my album object === %1").arg(describe(*album)));
    // Two different songs of one album can share a length; only the title tells them apart. Naming
    // the album found lets the store go straight to its songs.
    const auto sameSong = searchForEntity("Song",
                                          Predicate::equal("album", album)
                                              && Predicate::equal("album.name", file.album)
                                              && Predicate::equal("artist.name", file.artist)
                                              && Predicate::equal("duration", file.duration)
                                              && Predicate::equal("name", file.title),
                                          "name", true);
    if (!sameSong)
        return nullptr;
    // Example: a file with the same title, length and album as a song whose file still exists gets
    // null and leaves the store unchanged.
    if (!sameSong->empty())
        return songWhoseFileHasGone(*sameSong, file.path);
    Song *song = createSongObject();
    fillSong(*song, file);
    artist->addSongsObject(song);
    album->addSongsObject(song);
    return song;
}

Song *LibraryImport::songWhoseFileHasGone(const std::vector<store::ManagedObject *> &songs, const QString &path)
{
    // Returns null as soon as any match is not a Song, already has this path or has a file on
    // disk; otherwise the first match in name order takes the new path, and the others keep
    // theirs.
    Song *gone = nullptr;
    for (store::ManagedObject *object : songs) {
        auto *song = dynamic_cast<Song *>(object);
        if (!song || song->songPath() == path || QFileInfo::exists(song->songPath()))
            return nullptr; // a copy of a song whose file is there
        if (!gone)
            gone = song;
    }
    // The file was renamed or moved: its song follows it rather than keep a path that plays nothing.
    if (gone)
        gone->setSongPath(path);
    return gone;
}

void LibraryImport::fillSong(Song &song, const FileTags &file)
{
    song.setName(file.title);
    song.setTrack(file.track);
    // The year is kept as text; a year of 0 is stored as "0".
    song.setYear(QString::number(file.year));
    song.setDuration(file.duration);
    song.setSongPath(file.path);
}

void LibraryImport::setArtwork(Album &album, const std::optional<QByteArray> &cover)
{
    const AlbumArtwork::Set artwork = AlbumArtwork::fromCover(cover);
    album.setAlbumArt(artwork.albumArt);
    album.setColors(artwork.colors);
    // An empty blurred image leaves the album's field as it was.
    if (!artwork.blurriedImage.isEmpty())
        album.setBlurriedImage(artwork.blurriedImage);
}

bool LibraryImport::save(store::Error *failure)
{
    store::Error error;
    // The failure is always logged; it is copied out only when the caller passes a place for it.
    if (context_.save(&error))
        return true;
    Log::write(saveFailureLine(error));
    if (failure)
        *failure = error;
    return false;
}

QString LibraryImport::saveFailureLine(const store::Error &error)
{
    // Out-of-space is checked first, and its line leaves out the reason.
    if (error.isOutOfSpace())
        return QStringLiteral("Whoops, couldn't save: There is not enough free disk space. %1").arg(error.message());
    const QString reason = error.reason();
    // Example: message "X" with an empty reason gives "Whoops, couldn't save: X"; with reason "Y",
    // "Whoops, couldn't save: X (Y)".
    return reason.isEmpty() ? QStringLiteral("Whoops, couldn't save: %1").arg(error.message())
                            : QStringLiteral("Whoops, couldn't save: %1 (%2)").arg(error.message(), reason);
}

Artist *LibraryImport::createArtistObject()
{
    return context_.insertNewObject<Artist>("Artist");
}

Album *LibraryImport::createAlbumObject()
{
    return context_.insertNewObject<Album>("Album");
}

Song *LibraryImport::createSongObject()
{
    return context_.insertNewObject<Song>("Song");
}

std::optional<std::vector<store::ManagedObject *>>
LibraryImport::searchForEntity(const QString &entityName, const Predicate &predicate, const QString &sortKey,
                               bool ascending)
{
    std::vector<store::SortDescriptor> sort;
    // An empty sort key fetches unsorted, so callers taking front() get whichever object the store
    // returns first.
    if (!sortKey.isEmpty())
        sort.push_back({sortKey, ascending});
    Log::write(QStringLiteral("fetching"));
    auto found = context_.executeFetchRequest(store::FetchRequest(entityName, predicate, std::move(sort)));
    // Nothing found is an empty vector; only a failed fetch is nullopt and sets lookupFailed_, and
    // record stops on it.
    if (!found) {
        lookupFailed_ = true;
        Log::write(QStringLiteral("Couldn't get object for entity %1").arg(entityName));
    }
    return found;
}

std::optional<qint64> LibraryImport::countForEntity(const QString &entityName, const Predicate &predicate)
{
    const auto count = context_.countForFetchRequest(store::FetchRequest(entityName, predicate));
    // Unlike searchForEntity, a failed count is only logged and leaves lookupFailed_ untouched.
    if (!count)
        Log::write(QStringLiteral("Couldn't get count for entity %1").arg(entityName));
    return count;
}

QString LibraryImport::getArtistImage(const foundation::Settings &settings, const QString &artistName, int timeoutMs)
{
    // Any failure answers this text rather than an empty value, so callers compare against it.
    static const QString failed = QStringLiteral("ArtistImageError");
    using services::ArtistInfoAPI;
    const net::SyncResult artist =
        net::HttpClient::getSynchronously(settings, ArtistInfoAPI::artistSearchURL(settings, artistName), timeoutMs);
    // A failed first request and a reply without an artist ID both end here; the timeout applies
    // to each request, so the whole lookup can take about twice timeoutMs.
    const std::optional<QString> artistID =
        artist.ok() ? ArtistInfoAPI::readArtistID(artist.response->body) : std::nullopt;
    if (!artistID)
        return failed;
    foundation::Log::write(QStringLiteral("ARTIST URL LINKS........ %1").arg(*artistID));
    const net::SyncResult pictures =
        net::HttpClient::getSynchronously(settings, ArtistInfoAPI::picturesURL(settings, *artistID), timeoutMs);
    if (!pictures.ok())
        return failed;
    const ArtistInfoAPI::Pictures found = ArtistInfoAPI::readPictures(pictures.response->body);
    // A reply marked as having no pictures, or whose first URL is empty, counts as a failure.
    if (found.none || found.firstURL.isEmpty())
        return failed;
    return found.firstURL;
}
