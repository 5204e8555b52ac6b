/*
 * Answers the catalogue's requests from the library on one fake HTTP server, which also hosts the
 * covers and MP3 files. It also lets the three MP3 site servers search the same library. Each
 * handler reads its query parameters, filters albums or tracks with matches or inGenre, and wraps
 * a JSON array under "response". fileAddress and coverAddress build the same paths that routeFiles
 * registers, so every URL in an answer is served. Request lines from all servers are printed to
 * standard error and each log cleared afterwards.
 */
#include "DemoServer.h"

#include "catalogue/CatalogueSettings.h"
#include "catalogue/MP3SkullSearchAPI.h"
#include "catalogue/MusicAddictSearchAPI.h"
#include "catalogue/Nmp3SearchAPI.h"
#include "support/FakeSiteServers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>

using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::FakeSiteServers;

namespace {

// Every album's cover is routed at these sizes; the handlers link 55, 170, 200 and 400, and the
// backend links 200.
const int coverSizes[] = {55, 170, 200, 400};

// The catalogue declares its JSON answers as "text/html".
FakeResponse jsonAnswer(const QJsonArray &results)
{
    return FakeResponse::text(QJsonDocument(QJsonObject{{"response", results}}).toJson(QJsonDocument::Compact),
                              "text/html; charset=utf-8");
}

QString queryValue(const FakeRequest &request, const QString &key)
{
    // A missing key gives an empty string, which matches every term and converts to id 0.
    return QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(key, QUrl::FullyDecoded);
}

// Every word of the term (punctuation such as the " - " of "title - artist" left out) appears in
// one of the fields; an empty term matches everything.
bool matches(const QString &term, const QStringList &fields)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    static const QRegularExpression wordCharacter(QStringLiteral("[\\p{L}\\p{N}]"));
    const QString haystack = fields.join(QLatin1Char(' '));
    for (const QString &word : term.split(spaces, Qt::SkipEmptyParts)) {
        // Words with no letter or digit, like the "-" of "Paper Moons - The Glass Harbour", are
        // skipped. The others are case-insensitive substring tests, so "moon" matches "Paper
        // Moons". Each word may be found in a different field.
        if (word.contains(wordCharacter) && !haystack.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool inGenre(const DemoAlbum &album, qint64 genreId)
{
    // Genre 0, which a missing or non-numeric parameter also yields, and genre 1 both mean every
    // genre. A genre name absent from DemoLibrary's table maps to 0 and so matches no other
    // filter.
    return genreId == 0 || genreId == 1 || DemoLibrary::genreId(album.genre) == genreId;
}

} // namespace

DemoServer::DemoServer(const DemoLibrary &library, quint16 port)
    : library_(library), http_(port), artists_(library, http_.baseAddress())
{
    http_.route("/app/mp3Search.php", [this](const FakeRequest &request) { return songSearch(request); });
    http_.route("/app/zEziroz.php", [this](const FakeRequest &request) { return albumSearch(request); });
    http_.route("/app/albumTracks.php", [this](const FakeRequest &request) { return albumTracks(request); });
    http_.route("/app/charts.php", [this](const FakeRequest &request) { return charts(request); });
    routeFiles();
    for (const FakeSiteServers::Site site : FakeSiteServers::allSites) {
        // Each site answers any search with the library's songs that match its query. The logger
        // below has http_ as its context, so it is disconnected when http_ is destroyed.
        sites_.serveAnySearch(site, [this](const QString &query) { return songsMatching(query); });
        QObject::connect(&sites_.server(site), &testsupport::FakeHttpServer::requestReceived, &http_,
                         [this, site](const QByteArray &line) {
                             std::fprintf(stderr, "%s %s\n", qPrintable(sites_.baseAddress(site)), line.constData());
                             sites_.server(site).clearRequests();
                         });
    }
    QObject::connect(&http_, &testsupport::FakeHttpServer::requestReceived, &http_, [this](const QByteArray &line) {
        std::fprintf(stderr, "%s %s\n", qPrintable(baseAddress()), line.constData());
        http_.clearRequests();
    });
}

QList<QPair<QString, QString>> DemoServer::settings() const
{
    // Catalogue and album search share this server's address, and the artist services add their
    // own pairs.
    return QList<QPair<QString, QString>>{
        {CatalogueSettings::catalogueBaseURLKey, baseAddress()},
        {CatalogueSettings::albumSearchBaseURLKey, baseAddress()},
        {MP3SkullSearchAPI::baseAddressKey, sites_.baseAddress(FakeSiteServers::Site::MP3Skull)},
        {MusicAddictSearchAPI::baseAddressKey, sites_.baseAddress(FakeSiteServers::Site::MusicAddict)},
        {Nmp3SearchAPI::baseAddressKey, sites_.baseAddress(FakeSiteServers::Site::Nmp3)},
    } + artists_.settings();
}

FakeResponse DemoServer::songSearch(const FakeRequest &request) const
{
    const QString term = queryValue(request, "q");
    QJsonArray results;
    for (const DemoAlbum &album : library_.albums()) {
        for (qsizetype i = 0; i < album.tracks.size(); ++i) {
            const DemoTrack &track = album.tracks[i];
            // A song matches when every word of q appears among its title, artist and album name.
            if (!matches(term, {track.title, album.artist, album.name}))
                continue;
            results.append(QJsonObject{{"title", track.title},
                                       {"artist", album.artist},
                                       {"url", fileAddress(album, i)},
                                       {"duration", DemoLibrary::durationText(track)}});
        }
    }
    return jsonAnswer(results);
}

FakeResponse DemoServer::albumSearch(const FakeRequest &request) const
{
    const QString term = queryValue(request, "q");
    QJsonArray results;
    for (const DemoAlbum &album : library_.albums()) {
        if (!matches(term, {album.name, album.artist}))
            continue;
        results.append(QJsonObject{{"albumName", album.name},
                                   {"artist", album.artist},
                                   {"img200x200", coverAddress(album, 200)},
                                   {"albumId", album.id},
                                   {"genre", album.genre}});
    }
    return jsonAnswer(results);
}

FakeResponse DemoServer::albumTracks(const FakeRequest &request) const
{
    QJsonArray results;
    // A missing or unknown id converts to 0 or finds no album, and the answer is an empty array.
    if (const DemoAlbum *album = library_.album(queryValue(request, "albumid").toLongLong())) {
        for (const DemoTrack &track : album->tracks) {
            results.append(QJsonObject{{"trackName", track.title},
                                       {"artistName", album->artist},
                                       {"albumName", album->name},
                                       {"img400x400", coverAddress(*album, 400)},
                                       {"releaseDate", album->releaseDate},
                                       {"genre", album->genre},
                                       {"copyright", album->copyright}});
        }
    }
    return jsonAnswer(results);
}

FakeResponse DemoServer::charts(const FakeRequest &request) const
{
    const qint64 genreId = queryValue(request, "genre").toLongLong();
    // Any other type, or none, lists songs: one entry per track of each album in the genre.
    const bool albums = queryValue(request, "type") == QLatin1String("albums");
    QJsonArray results;
    for (const DemoAlbum &album : library_.albums()) {
        if (!inGenre(album, genreId))
            continue;
        if (albums) {
            results.append(QJsonObject{{"albumName", album.name},
                                       {"artist", album.artist},
                                       {"img170x170", coverAddress(album, 170)},
                                       {"albumId", album.id}});
            continue;
        }
        for (const DemoTrack &track : album.tracks) {
            results.append(QJsonObject{{"title", track.title},
                                       {"artist", album.artist},
                                       {"img55x55", coverAddress(album, 55)},
                                       {"img400x400", coverAddress(album, 400)},
                                       {"releaseDate", album.releaseDate},
                                       {"albumName", album.name},
                                       {"genre", album.genre}});
        }
    }
    return jsonAnswer(results);
}

QList<FakeSiteServers::Song> DemoServer::songsMatching(const QString &query) const
{
    QList<FakeSiteServers::Song> songs;
    for (const DemoAlbum &album : library_.albums()) {
        for (qsizetype i = 0; i < album.tracks.size(); ++i) {
            if (matches(query, {album.tracks[i].title, album.artist, album.name}))
                songs.append({album.artist, album.tracks[i].title, fileAddress(album, i)});
        }
    }
    return songs;
}

void DemoServer::routeFiles()
{
    QList<FakeSiteServers::Song> topList;
    for (const DemoAlbum &album : library_.albums()) {
        for (const int size : coverSizes) {
            // Each cover is encoded once here, and the same bytes are served on every request.
            http_.route(QStringLiteral("/covers/%1/%2.jpg").arg(album.id).arg(size),
                        FakeResponse::text(DemoLibrary::coverJpeg(album, size), "image/jpeg"));
        }
        for (qsizetype i = 0; i < album.tracks.size(); ++i) {
            const QString path = library_.trackPath(album, i);
            // The file is read again on each request, so a deleted file answers 404 instead of
            // stale bytes.
            http_.route(QUrl(fileAddress(album, i)).path(), [path](const FakeRequest &) {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    return FakeResponse::text("the file is gone", "text/plain", 404);
                return FakeResponse::text(file.readAll(), "audio/mpeg");
            });
            topList.append({album.artist, album.tracks[i].title, fileAddress(album, i)});
        }
    }
    // The top list holds every track in library order, each linked to its file route.
    sites_.serveTopList(FakeResponse::text(FakeSiteServers::topListPage(topList), "text/html; charset=utf-8"));
}

QString DemoServer::fileAddress(const DemoAlbum &album, qsizetype trackIndex) const
{
    // For album 900101 and index 0 this appends "files/900101/1.mp3" to the base address, matching
    // the numbering of DemoLibrary::trackPath.
    return baseAddress() + QStringLiteral("files/%1/%2.mp3").arg(album.id).arg(trackIndex + 1);
}

QString DemoServer::coverAddress(const DemoAlbum &album, int size) const
{
    return baseAddress() + QStringLiteral("covers/%1/%2.jpg").arg(album.id).arg(size);
}
