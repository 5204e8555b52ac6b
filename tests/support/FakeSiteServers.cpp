/*
 * Builds three independent fake search sites for tests, each on its own FakeHttpServer, and
 * produces HTML in the layout each site's parser expects. Search addresses map both ways between a
 * query and a page path: searchPagePath builds the path for a fixed route, and queryOfPath reads
 * the query back inside serveAnySearch's fallback. Fixed routes answer first, and any path the
 * fallback cannot read as a search page answers 404. Static helpers build pages from song lists or
 * load fixture files, and qFatal aborts the run when a fixture or its cut mark is missing.
 */
#include "support/FakeSiteServers.h"

#include "catalogue/MP3SkullSearchAPI.h"
#include "catalogue/MusicAddictSearchAPI.h"
#include "catalogue/Nmp3SearchAPI.h"
#include "foundation/Settings.h"

#include <QFile>
#include <QUrl>

namespace testsupport {

namespace {

// The enum's declaration order is the index into servers_, so sites and servers stay paired only
// while both keep the same order.
std::size_t indexOf(FakeSiteServers::Site site)
{
    return static_cast<std::size_t>(site);
}

// Only one site, the first in the enum, writes spaces in page names as underscores; the other two
// use hyphens.
QChar spaceInPageName(FakeSiteServers::Site site)
{
    return site == FakeSiteServers::Site::MP3Skull ? QLatin1Char('_') : QLatin1Char('-');
}

QString searchFolder(FakeSiteServers::Site site)
{
    // Only the third site keeps its search pages in a different folder; the other two share
    // "/mp3/".
    return site == FakeSiteServers::Site::Nmp3 ? QStringLiteral("/en/download-music/") : QStringLiteral("/mp3/");
}

QString escaped(const QString &text)
{
    // Escapes the HTML specials (&, <, >, ") so that song text and link addresses cannot break the
    // page markup.
    return text.toHtmlEscaped();
}

QString pageAround(const QString &body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>Search</title></head>\n"
                          "<body>\n%1</body>\n</html>\n")
        .arg(body);
}

QString mp3SkullHit(const FakeSiteServers::Song &song)
{
    return QStringLiteral("<div id=\"song_html\" class=\"show1\">\n"
                          "\t<div class=\"left\">192 kbps</div>\n"
                          "\t<div id=\"right_song\">\n"
                          "\t\t<div style=\"font-size:15px;\"><b>%1 - %2 mp3</b></div>\n"
                          "\t\t<div style=\"clear:both;\"></div>\n"
                          "\t\t<div style=\"float:left;\">\n"
                          "\t\t\t<div style=\"float:left; height:27px;\">\n"
                          "\t\t\t\t<div style=\"float:left;\"><a href=\"%3\" rel=\"nofollow\">Download</a></div>\n"
                          "\t\t\t</div>\n"
                          "\t\t</div>\n"
                          "\t</div>\n"
                          "</div>\n")
        .arg(escaped(song.artist), escaped(song.title), escaped(song.fileAddress));
}

QString musicAddictHit(const FakeSiteServers::Song &song)
{
    return QStringLiteral("    <li><p class=\"title\"><a href=\"%1\">%2 - %3</a></p></li>\n")
        .arg(escaped(song.fileAddress), escaped(song.artist), escaped(song.title));
}

QString nmp3Hit(const FakeSiteServers::Song &song)
{
    return QStringLiteral("<div class=\"maincontent\"><h3>%1 - %2</h3>\n"
                          "<div class=\"links\">\n<p><a href=\"%3\">Download</a></p>\n</div></div>\n")
        .arg(escaped(song.artist), escaped(song.title), escaped(song.fileAddress));
}

} // namespace

FakeSiteServers::FakeSiteServers()
{
    // Each server listens on its own free port, so the three sites never share routes or request
    // records.
    for (auto &server : servers_)
        server = std::make_unique<FakeHttpServer>();
}

FakeSiteServers::~FakeSiteServers() = default;

FakeHttpServer &FakeSiteServers::server(Site site)
{
    // at() throws std::out_of_range for a Site value outside the three.
    return *servers_.at(indexOf(site));
}

QString FakeSiteServers::baseAddress(Site site) const
{
    return servers_.at(indexOf(site))->baseAddress();
}

void FakeSiteServers::useInSettings(foundation::Settings &settings) const
{
    settings.setString(MP3SkullSearchAPI::baseAddressKey, baseAddress(Site::MP3Skull));
    settings.setString(MusicAddictSearchAPI::baseAddressKey, baseAddress(Site::MusicAddict));
    settings.setString(Nmp3SearchAPI::baseAddressKey, baseAddress(Site::Nmp3));
}

QString FakeSiteServers::searchPagePath(Site site, const QString &query)
{
    QString pageName = query;
    pageName.replace(QLatin1Char(' '), spaceInPageName(site));
    // Spaces are mapped before percent-encoding, so "a b" becomes "/mp3/a_b.html" or
    // "/mp3/a-b.html"; '_' and '-' are unreserved characters and stay as they are.
    return searchFolder(site) + QString::fromLatin1(QUrl::toPercentEncoding(pageName)) + QStringLiteral(".html");
}

std::optional<QString> FakeSiteServers::queryOfPath(Site site, const QString &path)
{
    const QString folder = searchFolder(site);
    const QString suffix = QStringLiteral(".html");
    // The length check rejects paths too short to hold both the folder and ".html"; "/mp3/.html"
    // passes and yields an empty query.
    if (!path.startsWith(folder) || !path.endsWith(suffix) || path.size() < folder.size() + suffix.size())
        return std::nullopt;
    const QString pageName = path.mid(folder.size(), path.size() - folder.size() - suffix.size());
    // A slash in the page name means a deeper path, which is not a search page.
    if (pageName.contains(QLatin1Char('/')))
        return std::nullopt;
    // Decoding comes first and the separator is mapped afterwards, so "/mp3/a_b.html" gives "a b"
    // on an underscore site.
    QString query = QUrl::fromPercentEncoding(pageName.toLatin1());
    query.replace(spaceInPageName(site), QLatin1Char(' '));
    return query;
}

void FakeSiteServers::serveAnySearch(Site site, SongFinder finder)
{
    // Installed as the fallback, so pages set with serveSearchPage still answer first and the
    // finder sees only the other paths.
    server(site).setFallback([site, finder = std::move(finder)](const FakeRequest &request) {
        const std::optional<QString> query = queryOfPath(site, request.path);
        if (!query)
            return FakeResponse::text("no page at " + request.path.toUtf8(), "text/plain", 404);
        // The finder runs on each request, so the songs it returns can change between requests.
        return FakeResponse::text(searchPage(site, finder(*query)), "text/html; charset=utf-8");
    });
}

void FakeSiteServers::serveSearchPage(Site site, const QString &query, FakeResponse response)
{
    server(site).route(searchPagePath(site, query), std::move(response));
}

void FakeSiteServers::serveSearchPage(Site site, const QString &query, const QList<Song> &songs)
{
    serveSearchPage(site, query, FakeResponse::text(searchPage(site, songs), "text/html; charset=utf-8"));
}

void FakeSiteServers::serveTopList(FakeResponse response)
{
    // The top list exists only on the first site's server, at /top.html.
    server(Site::MP3Skull).route(QStringLiteral("/top.html"), std::move(response));
}

QByteArray FakeSiteServers::searchPage(Site site, const QList<Song> &songs)
{
    QString hits;
    for (const Song &song : songs) {
        switch (site) {
        case Site::MP3Skull: hits += mp3SkullHit(song); break;
        case Site::MusicAddict: hits += musicAddictHit(song); break;
        case Site::Nmp3: hits += nmp3Hit(song); break;
        }
    }
    // Only the second site's hits are wrapped, in a div holding a list; the other two sites' hits
    // sit directly in the body.
    if (site == Site::MusicAddict)
        hits = QStringLiteral("<div class=\"right\">\n  <ul>\n%1  </ul>\n</div>\n").arg(hits);
    return pageAround(hits).toUtf8();
}

QByteArray FakeSiteServers::topListPage(const QList<Song> &songs)
{
    QString entries;
    // Ranks start at 1, and each entry links to "/song/<rank>.html" and shows title before artist,
    // unlike the search pages, which put the artist first.
    for (qsizetype i = 0; i < songs.size(); ++i) {
        entries += QStringLiteral("<div class=\"top_song\">\n\t<span class=\"rank\">%1</span>\n"
                                  "\t<div class=\"song\"> <a href=\"/song/%1.html\">%2 - %3</a></div>\n</div>\n")
                       .arg(i + 1)
                       .arg(escaped(songs[i].title), escaped(songs[i].artist));
    }
    return pageAround(QStringLiteral("<div id=\"content\">\n%1</div>\n").arg(entries)).toUtf8();
}

QByteArray FakeSiteServers::fixture(const QString &name)
{
    QFile file(QStringLiteral(MELODRIFT_TEST_DATA "/sites/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing site fixture %s", qPrintable(name));
    return file.readAll();
}

QByteArray FakeSiteServers::truncatedFixture(const QString &name)
{
    const QByteArray page = fixture(name);
    // The mark and everything after it are dropped, which leaves an incomplete page; a fixture
    // without the mark ends the test run.
    const qsizetype cut = page.indexOf("<!-- CUT-HERE -->");
    if (cut < 0)
        qFatal("site fixture %s has no cut mark", qPrintable(name));
    return page.left(cut);
}

} // namespace testsupport
