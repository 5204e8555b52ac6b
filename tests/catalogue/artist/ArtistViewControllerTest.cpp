/*
 * Exercises ArtistViewController against fake artist services and a fake HTTP server. SetUp points
 * the album search and the two picture settings at that server, serves solid-colour PNGs, and
 * returns a fixed album list. Each test opens a page for an artist name, waits for
 * lookupsFinished, and then checks the header, the table sections or the request paths the server
 * logged. The cases cover biography cleaning, picture choice, an unknown artist, services that
 * hang, a page destroyed mid-request, following the profile link and opening an album page.
 * TearDown removes every setting written and resets the process-wide URL opener and dialog hook,
 * so no test leaks into the next.
 */
#include "catalogue/ArtistHeaderView.h"
#include "catalogue/ArtistViewController.h"
#include "catalogue/AlbumViewController.h"
#include "catalogue/CatalogueSettings.h"

#include "foundation/Settings.h"
#include "services/ArtistServiceSettings.h"
#include "services/UrlOpener.h"
#include "support/FakeAppServices.h"
#include "support/FakeArtistServices.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"
#include "ui/DialogHook.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "support/LogCapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using services::ArtistServiceSettings;
using testsupport::FakeArtist;
using testsupport::FakeArtistServices;
using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::waitUntil;

namespace {

// Encodes a 40-pixel square of one colour as PNG bytes, so a test can tell which picture ended up
// in the header by sampling one pixel. For example, pixel (20, 20) reading green means the picture
// came from the replacement route.
QByteArray pngOf(const QColor &colour)
{
    using testsupport::Mp3Fixture;
    return Mp3Fixture::coverBytes({.coverImage = Mp3Fixture::solidImage(40, colour), .coverFormat = "PNG"});
}

// Builds one entry of the album-search answer. Passing a null artist leaves the "artist" key out
// entirely rather than writing an empty string, which is how an album that names no artist is
// modelled.
QJsonObject album(const char *artist, const char *id, const char *name)
{
    QJsonObject object{{"albumId", id}, {"albumName", name}, {"img200x200", "http://127.0.0.1:1/none.png"}};
    if (artist != nullptr)
        object.insert("artist", artist);
    return object;
}

class ArtistViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copies the fake services' endpoint settings into the app's settings. TearDown removes
        // exactly the keys services.settings() reports, plus the three set below.
        services.applySettings(appServices.settings());
        auto &settings = appServices.settings();
        // Sends the catalogue's album search to the fake server, whose album route below supplies
        // the list every test sees.
        settings.setString(CatalogueSettings::albumSearchBaseURLKey, services.baseAddress());
        // The placeholder and replacement settings each name a picture on the fake server. The
        // first test expects the header to keep the placeholder picture for blurring while the
        // profile shows the replacement.
        settings.setString(ArtistServiceSettings::scrobblingPlaceholderURL.key, picture("stand-in"));
        settings.setString(ArtistServiceSettings::profileReplacementURL.key, picture("replacement"));
        // Each picture route serves a different colour, so assertions can tell the four pictures
        // apart by colour alone.
        server().route("/pictures/stand-in.png", FakeResponse::text(pngOf(Qt::red), "image/png"));
        server().route("/pictures/replacement.png", FakeResponse::text(pngOf(Qt::green), "image/png"));
        server().route("/pictures/own.png", FakeResponse::text(pngOf(Qt::blue), "image/png"));
        server().route("/pictures/top-album.png", FakeResponse::text(pngOf(Qt::yellow), "image/png"));
        // Five albums, one for each case the artist filter must decide: the exact name, another
        // name, no artist key, a name that contains the artist's, and the same name in lower case.
        server().route("/app/zEziroz.php", [](const FakeRequest &) {
            const QJsonArray albums{album("Daft Punk", "11", "Discovery"), album("Someone Else", "12", "Other"),
                                    album(nullptr, "13", "No Artist Given"),
                                    album("Daft Punk & Friends", "14", "Together"), album("daft punk", "15", "Lower")};
            return FakeResponse::text(QJsonDocument(QJsonObject{{"response", albums}}).toJson(), "text/html");
        });
    }
    // Settings written during SetUp are removed here, so none of them survives into the next test.
    void TearDown() override
    {
        for (const auto &[key, value] : services.settings())
            appServices.settings().remove(key);
        for (const QString &key : {CatalogueSettings::albumSearchBaseURLKey,
                                   ArtistServiceSettings::scrobblingPlaceholderURL.key,
                                   ArtistServiceSettings::profileReplacementURL.key})
            appServices.settings().remove(key);
        // The URL opener handler and the dialog hook are reached through static calls rather than
        // through the fixture, so they outlive it and must be reset by hand.
        services::UrlOpener::setHandler({});
        ui::DialogHook::instance().clear();
    }

    testsupport::FakeHttpServer &server() { return services.server(); }
    // Builds a URL the routes above answer. For example, picture("own") gives baseAddress() +
    // "pictures/own.png", which matches "/pictures/own.png" because baseAddress() ends in a slash.
    QString picture(const QString &name) const { return services.baseAddress() + "pictures/" + name + ".png"; }

    // A page for the artist, loaded, once every request has ended.
    std::unique_ptr<ArtistViewController> openPage(const QString &name)
    {
        auto page = std::make_unique<ArtistViewController>(appServices);
        page->setArtistString(name);
        // The spy is connected before view() is first called. These tests call view() to start the
        // lookups, so connecting first means lookupsFinished cannot be missed.
        QSignalSpy finished(page.get(), &ArtistViewController::lookupsFinished);
        page->view()->resize(320, 568);
        // This is EXPECT, not ASSERT, so the page is still returned after the 10-second cap and
        // the caller's own checks report what is missing.
        EXPECT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 10000)) << "the page's requests never ended";
        return page;
    }

    // Lists the path of every request the fake server has received so far, in arrival order, so
    // tests can check which lookups went out.
    QStringList pathsRequested()
    {
        QStringList paths;
        for (const FakeRequest &request : server().requests())
            paths << request.path;
        return paths;
    }

    // The fake artist services also own the HTTP server that server() returns.
    FakeArtistServices services;
    testsupport::FakeAppServices appServices;
};

} // namespace

TEST_F(ArtistViewControllerTest, AKnownArtistShowsBiographyPicturesLinksAndOwnAlbums)
{
    FakeArtist artist;
    artist.name = "Daft Punk";
    artist.id = "AR1";
    // Carries tags, a trailing space and a newline; the expected "French house duo." shows that
    // the markup is stripped and the ends are trimmed.
    artist.biography = "<p>French <b>house</b> duo.</p> \n";
    artist.pictures = {picture("stand-in"), picture("own")};
    artist.twitterURL = "https://twitter.com/daftpunk";
    artist.officialURL = "http://daftpunk.example";
    services.addArtist(artist);

    const auto page = openPage("Daft Punk");
    EXPECT_EQ(page->artistID(), "AR1");
    EXPECT_EQ(page->artistBio(), "French house duo.");
    EXPECT_EQ(page->header()->biography(), "French house duo.");
    EXPECT_EQ(page->header()->name(), "Daft Punk");
    // The first entry of the pictures list still feeds the blurred header, but the profile picture
    // is taken from the replacement setting instead.
    EXPECT_EQ(page->imageString(), picture("stand-in")) << "the header still blurs the stand-in picture";
    EXPECT_EQ(page->artistProfilePic(), picture("replacement"));
    // The centre pixel being green proves the replacement picture was actually downloaded and
    // drawn, not just chosen by URL.
    EXPECT_EQ(page->header()->profilePicture().pixelColor(20, 20), QColor(Qt::green));
    EXPECT_FALSE(page->header()->blurredPicture().isNull());
    EXPECT_EQ(page->officialURL(), "http://daftpunk.example");
    EXPECT_EQ(page->wikiURL(), "wiki");

    ui::TableView &table = *page->artistTableView();
    // One follow row appears because the artist has a social profile URL; the no-picture test,
    // with no such URL, expects zero.
    ASSERT_EQ(table.numberOfRowsInSection(ArtistViewController::FollowSection), 1);
    EXPECT_EQ(table.headerTitleForSection(ArtistViewController::AlbumsSection), "Albums");
    // Albums by others are left out; one that names no artist stays; the name test is case-sensitive.
    EXPECT_EQ(page->albumTitle(), QStringList({"Discovery", "No Artist Given", "Together"}));
    EXPECT_EQ(page->albumid(), QStringList({"11", "13", "14"}));
    EXPECT_EQ(page->artist(), QStringList({"Daft Punk", "", "Daft Punk & Friends"}));
    EXPECT_EQ(page->albumImage().size(), 3);
}


// Megabytes of biography in thousands of different tags: the page still ends its lookups and shows
// the bare text (the window is not held while it is cleaned).
TEST_F(ArtistViewControllerTest, AVeryLongBiographyIsShownBare)
{
    FakeArtist artist;
    artist.name = "Chatty";
    artist.id = "AR7";
    QString bare;
    // Builds more than 3 MiB of links, each with a different href, alongside the text they should
    // reduce to. For example, i = 0 adds <a href="#n0">note 0</a> to the biography and "note 0 "
    // to bare.
    for (int i = 0; artist.biography.size() < 3 * 1024 * 1024; ++i) {
        artist.biography += QStringLiteral("<a href=\"#n%1\">note %1</a> ").arg(i);
        bare += QStringLiteral("note %1 ").arg(i);
    }
    services.addArtist(artist);

    const auto page = openPage("Chatty");
    // trimmed() drops the final space that the loop leaves after the last note.
    EXPECT_EQ(page->artistBio(), bare.trimmed());
    EXPECT_EQ(page->header()->biography(), bare.trimmed());
    const QString shown = page->header()->shownBiography();
    EXPECT_LE(shown.size(), ArtistHeaderView::shownBiographyLength + 1) << "the header lays out a few lines of it";
    // The shown text may end in one extra character past the plain text, so chopped(1) removes it
    // before the prefix check.
    EXPECT_TRUE(bare.startsWith(shown.chopped(1)));
}

TEST_F(ArtistViewControllerTest, WithoutPicturesTheHeaderShowsTheTopAlbumAndTheProfileThePlaceholder)
{
    FakeArtist artist;
    artist.name = "Quiet Band";
    artist.id = "AR2";
    // With no pictures, only a top-album picture is given; the header is expected to blur that,
    // while the profile falls back to the bundled album placeholder image.
    artist.topAlbumPicture = picture("top-album");
    services.addArtist(artist);

    const auto page = openPage("Quiet Band");
    EXPECT_EQ(page->imageString(), picture("top-album"));
    EXPECT_TRUE(page->artistProfilePic().isEmpty());
    EXPECT_FALSE(page->header()->blurredPicture().isNull());
    EXPECT_EQ(page->header()->profilePicture(), ui::Image::named("album-placeholder.png").image());
    EXPECT_EQ(page->artistTableView()->numberOfRowsInSection(ArtistViewController::FollowSection), 0)
        << "no account, no row";
}

TEST_F(ArtistViewControllerTest, AnUnknownArtistSendsNoLookupThatNeedsItsId)
{
    // No artist is added, so the search finds no id.
    const auto page = openPage("Nobody & Co");
    const QStringList paths = pathsRequested();
    EXPECT_TRUE(paths.contains("/api/v4/artist/search"));
    EXPECT_FALSE(paths.contains("/api/v4/artist/biographies"));
    EXPECT_FALSE(paths.contains("/api/v4/artist/images"));
    EXPECT_FALSE(paths.contains("/api/v4/artist/urls"));
    // Each raw request line is checked so that no missing id is formatted into a URL as "(null)".
    for (const QByteArray &line : server().requestLines())
        EXPECT_FALSE(line.contains("(null)")) << line.constData();
    EXPECT_TRUE(paths.contains("/2.0/")) << "the scrobbling service may still know a picture";
    EXPECT_TRUE(page->artistID().isEmpty());
    // Only the album with no artist key survives, since every other album names someone other than
    // the looked-up name.
    EXPECT_EQ(page->albumTitle(), QStringList({"No Artist Given"})) << "the catalogue's albums are still listed";
}

TEST_F(ArtistViewControllerTest, ServicesThatNeverAnswerEndAtTheTimeOutAndLeaveThePageUsable)
{
    // A hung response never answers, so only the page's own time-out can end these lookups.
    FakeResponse silent;
    silent.hang = true;
    server().route("/api/v4/artist/search", silent);
    server().route("/app/zEziroz.php", silent);
    server().route("/2.0/", silent);

    auto page = std::make_unique<ArtistViewController>(appServices);
    page->setArtistString("Daft Punk");
    // A 300 ms time-out lets every lookup end well inside the 10-second wait.
    page->setRequestTimeout(300);
    QSignalSpy finished(page.get(), &ArtistViewController::lookupsFinished);
    page->view();
    EXPECT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 10000));
    // With nothing answered, the header falls back to the name the page was given.
    EXPECT_EQ(page->header()->name(), "Daft Punk");
    EXPECT_EQ(page->artistTableView()->numberOfRowsInSection(ArtistViewController::AlbumsSection), 0);
}

TEST_F(ArtistViewControllerTest, APageClosedWhileItsRequestsRunHearsNothingMore)
{
    // This 39-byte body, sent in 8-byte chunks with 100 ms pauses, takes roughly half a second, so
    // it is still arriving when the page is destroyed.
    FakeResponse slow = FakeResponse::text(R"({"response":{"artists":[{"id":"AR1"}]}})", "application/json");
    slow.chunkSize = 8;
    slow.chunkPauseMs = 100;
    server().route("/api/v4/artist/search", slow);
    int answered = 0;
    // Counts requests as they reach the server; waiting for two ensures the page has sent the
    // search and at least one more lookup before it is reset.
    QObject::connect(&server(), &testsupport::FakeHttpServer::requestReceived, [&answered] { ++answered; });

    testsupport::LogCapture log;
    auto page = std::make_unique<ArtistViewController>(appServices);
    page->setArtistString("Daft Punk");
    page->view();
    ASSERT_TRUE(waitUntil([&] { return answered >= 2; }));
    page.reset();
    // The slow answer ends after the page is gone: the biography request it would lead to never goes.
    waitUntil([] { return false; }, 1200);
    EXPECT_FALSE(pathsRequested().contains("/api/v4/artist/biographies"));
    // No log line may mention the artist page, so nothing belonging to the destroyed page ran
    // after the reset.
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains("artist page")) << line.toStdString();
}

TEST_F(ArtistViewControllerTest, FollowingOpensTheCheckedProfileAndSaysSoWhenNothingCanOpenIt)
{
    FakeArtist artist;
    artist.name = "Daft Punk";
    artist.id = "AR1";
    artist.twitterURL = "http://twitter.com/daftpunk";
    services.addArtist(artist);
    const auto page = openPage("Daft Punk");
    ui::TableView &table = *page->artistTableView();
    ASSERT_EQ(table.numberOfRowsInSection(ArtistViewController::FollowSection), 1);

    QList<QUrl> opened;
    // The handler records each URL and reports success only for https, so the first selection
    // succeeds only if the http address was upgraded.
    services::UrlOpener::setHandler([&opened](const QUrl &url) {
        opened << url;
        return url.scheme() == "https";
    });
    page->didSelectRow(table, {ArtistViewController::FollowSection, 0});
    EXPECT_EQ(opened.value(0), QUrl("https://twitter.com/daftpunk")) << "an http address is followed over https";
    // A successful open shows no dialog.
    EXPECT_EQ(ui::DialogHook::instance().openCount(), 0);

    // With every open refused, the page must fall back to a dialog.
    services::UrlOpener::setHandler([](const QUrl &) { return false; });
    page->didSelectRow(table, {ArtistViewController::FollowSection, 0});
    ASSERT_TRUE(ui::DialogHook::instance().last());
    EXPECT_EQ(ui::DialogHook::instance().last()->title, "Could not open the profile");
}

TEST_F(ArtistViewControllerTest, AnAlbumRowOpensItsAlbumPage)
{
    FakeArtist artist;
    artist.name = "Daft Punk";
    artist.id = "AR1";
    services.addArtist(artist);
    auto page = openPage("Daft Punk");
    ArtistViewController *shown = page.get();
    // The navigation controller takes ownership of the page, so the raw pointer kept above is used
    // for later calls.
    ui::NavigationController navigation(std::move(page));
    ui::TableView &table = *shown->artistTableView();
    ASSERT_GE(table.numberOfRowsInSection(ArtistViewController::AlbumsSection), 1);
    shown->didSelectRow(table, {ArtistViewController::AlbumsSection, 0});
    // Pushing the album page may not happen at once, so the test waits for the top controller to
    // change.
    ASSERT_TRUE(waitUntil([&] { return navigation.topViewController() != shown; }));
    auto *albumPage = qobject_cast<AlbumViewController *>(navigation.topViewController());
    ASSERT_NE(albumPage, nullptr);
    // The first album row is the first album kept by the filter, whose id is "11".
    EXPECT_EQ(albumPage->sentAlbumID(), "11");
}
