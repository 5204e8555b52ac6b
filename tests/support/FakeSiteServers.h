#pragma once

#include "support/FakeHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace foundation {
class Settings;
}

namespace testsupport {

// Three fake MP3 sites, each a FakeHttpServer of its own on 127.0.0.1, serving search pages and a
// top list in the shapes the site search providers read: fixture pages from tests/data/sites, or
// pages built from a list of songs. A path nobody routed answers 404.
class FakeSiteServers {
public:
    enum class Site { MP3Skull, MusicAddict, Nmp3 };
    static constexpr std::array<Site, 3> allSites{Site::MP3Skull, Site::MusicAddict, Site::Nmp3};

    struct Song {
        QString artist;
        QString title;
        QString fileAddress; // as it goes into the page's link
    };

    using SongFinder = std::function<QList<Song>(const QString &query)>;

    FakeSiteServers();
    ~FakeSiteServers();

    FakeHttpServer &server(Site site);
    // "http://127.0.0.1:<port>/"
    QString baseAddress(Site site) const;
    // Points the settings for the three sites' base addresses at these servers.
    void useInSettings(foundation::Settings &settings) const;

    // The path of the site's search page for a query ("/mp3/a_b.html"), percent-encoded as it
    // arrives in a request line.
    static QString searchPagePath(Site site, const QString &query);
    // The query of a search-page path; nothing when the path is not one of the site's search pages.
    static std::optional<QString> queryOfPath(Site site, const QString &path);
    void serveSearchPage(Site site, const QString &query, FakeResponse response);
    void serveSearchPage(Site site, const QString &query, const QList<Song> &songs);
    // Answers the search page of every query that has no page of its own with a page of the songs
    // that the finder picks for the query (read back from the page's address).
    void serveAnySearch(Site site, SongFinder finder);
    void serveTopList(FakeResponse response);

    // A page in the site's shape listing the songs (top-list entries link to "/song/<n>.html").
    static QByteArray searchPage(Site site, const QList<Song> &songs);
    static QByteArray topListPage(const QList<Song> &songs);

    // The bytes of tests/data/sites/<name>; the page cut short at its "<!-- CUT-HERE -->" mark.
    static QByteArray fixture(const QString &name);
    static QByteArray truncatedFixture(const QString &name);

private:
    std::array<std::unique_ptr<FakeHttpServer>, 3> servers_;
};

} // namespace testsupport
