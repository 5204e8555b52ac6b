/*
 * Tests the artist lookups against a fake server built by FakeArtistServices. In SetUp the fake
 * writes its addresses into settings that the test owns, so every address the lookups build points
 * at it. Network calls run inside runOffMainThread. The tests check how names are encoded in the
 * query and the key order of built addresses. They check how biographies are stripped, how answers
 * that lack fields are read, and which social links are accepted. They also cover artwork lookups,
 * the refusal of ids that are not UUIDs, the metadata delegate, the importer's fallback text and
 * time-outs.
 */
#include "OffMainThread.h"

#include "catalogue/MusicBrainz.h"
#include "catalogue/fanArtTV.h"
#include "library/LibraryImport.h"
#include "net/HttpClient.h"

#include "foundation/Settings.h"
#include "net/Error.h"
#include "services/ArtistInfoAPI.h"
#include "services/ArtistServiceSettings.h"
#include "support/FakeArtistServices.h"
#include "support/OwnSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using services::ArtistInfoAPI;
using services::ArtistServiceSettings;
using testsupport::FakeArtist;
using testsupport::FakeArtistServices;
using testsupport::FakeResponse;

namespace {

// The id the fake gives the artist, which the lookups are expected to return.
const QString mbid = QStringLiteral("056e4f3e-d505-4dad-8ec1-d04f521cbb56");

// The one artist the fake knows in every fixture test; the other fixtures return empty or fallback
// results.
FakeArtist daftPunk()
{
    FakeArtist artist;
    artist.name = "Daft Punk";
    artist.id = "AR1";
    artist.pictures = {"http://pictures.example/dp-1.jpg", "http://pictures.example/dp-2.jpg"};
    artist.mbid = mbid;
    artist.sortName = "Punk, Daft";
    artist.backgrounds = {"http://art.example/bg1.jpg", "http://art.example/bg2.jpg"};
    artist.thumbs = {"http://art.example/thumb.jpg"};
    // Listed with "b-album" before "a-album", so the sorted order checked in
    // ArtworkLookupsReadTheArtistsEntry differs from this one.
    artist.discPictures = {{"b-album", "http://art.example/disc-b.png"}, {"a-album", "http://art.example/disc-a.png"}};
    return artist;
}

class ArtistLookupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The artist is registered first, then the fake's addresses are written into the test's
        // settings.
        services.addArtist(daftPunk());
        services.applySettings(settings);
    }
    void TearDown() override
    {
        // Removes each key the fake wrote, so no fake address is left in the settings after the
        // test.
        for (const auto &[key, value] : services.settings())
            settings.remove(key);
    }
    QByteArray lastRequestLine()
    {
        const QList<QByteArray> lines = services.server().requestLines();
        // No request at all compares as an empty line, which fails the check instead of reading
        // past the list.
        return lines.isEmpty() ? QByteArray() : lines.last();
    }

    FakeArtistServices services;
    testsupport::OwnSettings own;
    // The copy the fake services write their addresses into.
    foundation::Settings &settings = own.settings;
};

class RecordingBrainzDelegate : public MusicBrainzDelegate {
public:
    // Both handlers only record, so the test can count what arrived after the lookups return.
    void recievedArtistSearch(const QVariantMap &artist) override { found.append(artist); }
    void failedToRecieveDataWithError(const net::Error &error) override { failures.append(error.description()); }
    QList<QVariantMap> found;
    QStringList failures;
};

} // namespace

// Each service receives the name as one encoded value: spaces as %20 and "&" unable to start a new
// key (an "x&api_key=..." name must not override the key).
TEST_F(ArtistLookupsTest, NamesTravelAsOneEncodedValueOnEveryService)
{
    struct Case {
        const char *name;
        // Each address builder takes the settings and a name, so one loop can drive all four
        // services.
        QUrl (*address)(const foundation::Settings &, const QString &);
        const char *expected;
    };
    // In the second case "&" and "=" become %26 and %3D, so the injected api_key stays inside the
    // name value and the real key still comes first.
    const Case cases[] = {
        {"Daft Punk", ArtistInfoAPI::artistSearchURL,
         "GET /api/v4/artist/search?api_key=Q7SGG2EKU4MJA4KCP&format=json&name=Daft%20Punk&results=1 HTTP/1.1"},
        {"x&api_key=evil", ArtistInfoAPI::artistSearchURL,
         "GET /api/v4/artist/search?api_key=Q7SGG2EKU4MJA4KCP&format=json&name=x%26api_key%3Devil&results=1 HTTP/1.1"},
        {"Simon & Garfunkel", ArtistInfoAPI::topAlbumsURL,
         "GET /2.0/?method=artist.gettopalbums&artist=Simon%20%26%20Garfunkel"
         "&api_key=5d773cc5d234a406689e1b18ce250428&format=json HTTP/1.1"},
        {"Björk #1?", fanArtTV::mbidSearchURL,
         "GET /2.0/?method=artist.search&artist=Bj%C3%B6rk%20%231%3F"
         "&api_key=5d773cc5d234a406689e1b18ce250428&format=json HTTP/1.1"},
        {"Daft Punk & Co", MusicBrainz::artistSearchURL, "GET /ws/2/artist/?query=Daft%20Punk%20%26%20Co HTTP/1.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl url = c.address(settings, QString::fromUtf8(c.name));
        // The result's ok() is not asserted; only the request line the fake received is checked.
        runOffMainThread([this, url] { return net::HttpClient::getSynchronously(settings, url, 5000).ok(); });
        // The whole line is compared: method, path, the order of the query keys and the protocol.
        EXPECT_EQ(lastRequestLine(), QByteArray(c.expected));
    }
}

TEST_F(ArtistLookupsTest, DependentAddressesCarryTheIdInTheServicesKeyOrder)
{
    // The space in "AR 1" travels as %20, and the id sits second, after api_key.
    EXPECT_EQ(ArtistInfoAPI::biographyURL(settings, "AR 1").toString(QUrl::FullyEncoded),
              services.baseAddress()
                  + "api/v4/artist/biographies?api_key=Q7SGG2EKU4MJA4KCP&id=AR%201&format=json&results=1&start=0"
                    "&license=cc-by-sa");
    EXPECT_EQ(ArtistInfoAPI::picturesURL(settings, "AR1").query(QUrl::FullyEncoded),
              "api_key=Q7SGG2EKU4MJA4KCP&id=AR1&format=json&results=12&start=0&license=unknown");
    const QUrl links = ArtistInfoAPI::linksURL(settings, "AR1");
    EXPECT_EQ(links.query(QUrl::FullyEncoded), "api_key=Q7SGG2EKU4MJA4KCP&id=AR1&format=json");
    // loggable drops the query, so the key never reaches the log.
    EXPECT_EQ(ArtistInfoAPI::loggable(links), services.baseAddress() + "api/v4/artist/urls")
        << "what goes to the log never holds a key";
}

TEST(ArtistInfoAPITest, BiographyMarkupIsStrippedAndTrimmed)
{
    // Each pair is raw then cleaned. A tag runs from "<" to the next ">", and a "<" with no ">"
    // after it stays. "<a<b> tail <b>" loses "<a<b>" and "<b>", leaving " tail ", trimmed to
    // "tail".
    const std::pair<const char *, const char *> cases[] = {
        {"<p>Text</p> ", "Text"},
        {"\n <p>One <b>bold</b> word</p>\n", "One bold word"},
        {"a < b and more", "a < b and more"},
        {"<p>Open <unclosed", "Open <unclosed"},
        {"no markup", "no markup"},
        {"", ""},
        {"<i>x</i> y <i>z</i>", "x y z"},
        {"<a<b> tail <b>", "tail"},
        {"<br/>> a > b", "> a > b"},
        {"<>empty tag", "empty tag"},
        {"trailing <", "trailing <"},
    };
    for (const auto &[raw, clean] : cases)
        EXPECT_EQ(ArtistInfoAPI::cleanBiography(QString::fromUtf8(raw)), QString::fromUtf8(clean)) << raw;
}

// A biography of megabytes whose tags are all different: every tag goes, whatever their number.
TEST(ArtistInfoAPITest, ABiographyOfManyDistinctTagsComesOutBare)
{
    QString raw;
    QString bare;
    // Grows until the text holds at least 8 Mi UTF-16 units; every number makes tags unlike all
    // before.
    for (int i = 0; raw.size() < 8 * 1024 * 1024; ++i) {
        const QString number = QString::number(i);
        raw += QStringLiteral("<span id=\"s%1\">word%1</span id=\"s%1\"> ").arg(number);
        bare += QStringLiteral("word%1 ").arg(number);
    }
    // bare ends in a space that trimming removes, as cleanBiography trims its result.
    EXPECT_EQ(ArtistInfoAPI::cleanBiography(raw), bare.trimmed());
}

TEST(ArtistInfoAPITest, AnswersWithoutTheExpectedFieldsGiveEmptyResults)
{
    EXPECT_EQ(ArtistInfoAPI::readArtistID(R"({"response":{"artists":[{"id":"AR9"}]}})"), "AR9");
    // A numeric id is turned into its decimal text.
    EXPECT_EQ(ArtistInfoAPI::readArtistID(R"({"response":{"artists":[{"id":42}]}})"), "42");
    // An empty list and a body that is not JSON both give no id.
    EXPECT_FALSE(ArtistInfoAPI::readArtistID(R"({"response":{"artists":[]}})"));
    EXPECT_FALSE(ArtistInfoAPI::readArtistID("<html>"));
    EXPECT_EQ(ArtistInfoAPI::readBiography(R"({"response":{"biographies":[]}})"), "");

    const ArtistInfoAPI::Pictures none = ArtistInfoAPI::readPictures(R"({"response":{"total":0,"images":[]}})");
    // A total of 0 sets none.
    EXPECT_TRUE(none.none);
    const ArtistInfoAPI::Pictures some =
        ArtistInfoAPI::readPictures(R"({"response":{"total":2,"images":[{"url":"u1"},{"url":"u2"}]}})");
    EXPECT_FALSE(some.none);
    EXPECT_EQ(some.firstURL, "u1");

    // The service sends a lone top album as an object, several as a list; fewer than four pictures give none.
    const char *loneAlbum = R"({"topalbums":{"album":{"image":[{"#text":"s"},{"#text":"m"},{"#text":"l"},{"#text":"xl"}]}}})";
    const char *listed = R"({"topalbums":{"album":[{"image":[{"#text":"s"},{"#text":"m"},{"#text":"l"},{"#text":"xl"}]},{}]}})";
    // Both shapes yield the fourth picture, "xl"; a lone picture yields an empty string.
    EXPECT_EQ(ArtistInfoAPI::readTopAlbumPicture(loneAlbum), "xl");
    EXPECT_EQ(ArtistInfoAPI::readTopAlbumPicture(listed), "xl");
    EXPECT_EQ(ArtistInfoAPI::readTopAlbumPicture(R"({"topalbums":{"album":[{"image":[{"#text":"s"}]}]}})"), "");
}

TEST(ArtistInfoAPITest, OnlyPlainAccountNamesOnTheKnownHostAreFollowed)
{
    // The built-in social network: settings of the test's own, with nothing stored.
    QTemporaryDir folder;
    // A fresh folder, so the settings hold only their defaults.
    const foundation::Settings settings(folder.filePath("settings.json"));
    const std::pair<const char *, const char *> cases[] = {
        {"https://twitter.com/daftpunk", "daftpunk"},
        {"http://twitter.com/Daft_Punk_1", "Daft_Punk_1"},
        {"https://www.twitter.com/daftpunk/", "daftpunk"},
        {"https://twitter.com/daft%20punk", nullptr},
        {"https://twitter.com/a/b", nullptr},
        {"https://twitter.com/x?y=1", nullptr},
        {"https://evil.example/daftpunk", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://twitter.com/daftpunk", nullptr},
        {"", nullptr},
    };
    for (const auto &[url, account] : cases) {
        const std::optional<QString> found = ArtistInfoAPI::socialAccount(settings, QString::fromUtf8(url));
        if (account == nullptr)
            EXPECT_FALSE(found) << url;
        else
            EXPECT_EQ(found.value_or("(none)"), QString::fromUtf8(account)) << url;
    }
    EXPECT_EQ(ArtistInfoAPI::socialProfileURL(settings, "daftpunk").toString(), "https://twitter.com/daftpunk");

    const ArtistInfoAPI::Links links =
        ArtistInfoAPI::readLinks(settings, R"({"response":{"urls":{"twitter_url":"https://twitter.com/x\"y"}}})");
    // The quoted link is refused, so twitter gets its marker; the missing official and wiki fields
    // get theirs.
    EXPECT_EQ(links.twitter, ArtistInfoAPI::twitterMarker);
    EXPECT_EQ(links.official, ArtistInfoAPI::officialMarker);
    EXPECT_EQ(links.wiki, ArtistInfoAPI::wikiMarker);
}

TEST_F(ArtistLookupsTest, ArtworkLookupsReadTheArtistsEntry)
{
    const fanArtTV artwork(settings);
    EXPECT_EQ(runOffMainThread([&] { return artwork.getMBID("Daft Punk"); }), mbid);
    EXPECT_EQ(runOffMainThread([&] { return artwork.getArtistBackgrounds(mbid, "Daft Punk"); }),
              QStringList({"http://art.example/bg1.jpg", "http://art.example/bg2.jpg"}));
    EXPECT_EQ(runOffMainThread([&] { return artwork.getArtistProfile(mbid, "Daft Punk"); }),
              QStringList({"http://art.example/thumb.jpg"}));
    // The fixture lists disc art b before a, yet the result comes sorted by album id.
    EXPECT_EQ(runOffMainThread([&] { return artwork.getCDArt(mbid, "Daft Punk"); }),
              QStringList({"http://art.example/disc-a.png", "http://art.example/disc-b.png"}))
        << "albums in the order of their ids";
}

TEST_F(ArtistLookupsTest, AnUnknownArtistGivesTheEmptyArtworkResults)
{
    const fanArtTV artwork(settings);
    const QString unknown = "0b1b0b1b-0000-4000-8000-000000000000";
    EXPECT_EQ(runOffMainThread([&] { return artwork.getMBID("Nobody"); }), "");
    EXPECT_TRUE(runOffMainThread([&] { return artwork.getArtistBackgrounds(unknown, "Nobody"); }).isEmpty());
    EXPECT_EQ(runOffMainThread([&] { return artwork.getArtistProfile(unknown, "Nobody"); }),
              QStringList({ArtistServiceSettings::blankAvatarURL.value(settings)}));
    EXPECT_TRUE(runOffMainThread([&] { return artwork.getCDArt(unknown, "Nobody"); }).isEmpty());
}

TEST_F(ArtistLookupsTest, AnIdThatIsNoUuidNeverReachesAnAddress)
{
    const fanArtTV artwork(settings);
    // Cleared first, so the final check sees only requests made in this loop.
    services.server().clearRequests();
    for (const QString &bad : {QString("../../admin"), QString("x/y"), QString(""), mbid + "/../x"}) {
        EXPECT_TRUE(fanArtTV::artworkURL(settings, bad).isEmpty()) << bad.toStdString();
        // The lookup gives an empty list for the same ids, and no request reaches the fake.
        EXPECT_TRUE(runOffMainThread([&] { return artwork.getArtistBackgrounds(bad, "Daft Punk"); }).isEmpty());
    }
    EXPECT_TRUE(services.server().requests().isEmpty());
}

TEST_F(ArtistLookupsTest, TheMetadataLookupTellsItsDelegateOnTheCallingThread)
{
    MusicBrainz brainz(settings);
    auto delegate = std::make_shared<RecordingBrainzDelegate>();
    brainz.setDelegate(delegate);
    // Both lookups run in one off-main-thread call, and the delegate is told before that call
    // returns.
    runOffMainThread([&] {
        brainz.getArtist("Daft Punk");
        brainz.getArtist("Nobody At All");
        return true;
    });
    ASSERT_EQ(delegate->found.size(), 1);
    EXPECT_EQ(delegate->found.first().value("name").toString(), "Daft Punk");
    EXPECT_EQ(delegate->found.first().value("sortName").toString(), "Punk, Daft");
    EXPECT_EQ(delegate->found.first().value("id").toString(), mbid);
    EXPECT_EQ(delegate->failures.size(), 1) << "an unknown artist is reported, not silently dropped";
    EXPECT_EQ(runOffMainThread([&] { return brainz.getArtistID("Daft Punk"); }), mbid);
    // An unknown name gives an empty id.
    EXPECT_EQ(runOffMainThread([&] { return brainz.getArtistID("Nobody"); }), "");
}

TEST_F(ArtistLookupsTest, TheImportersArtistImageIsTheFirstPictureOrTheErrorText)
{
    FakeArtist bare;
    bare.name = "No Pictures";
    bare.id = "AR2";
    services.addArtist(bare);
    EXPECT_EQ(runOffMainThread([this] { return LibraryImport::getArtistImage(settings, "Daft Punk"); }),
              "http://pictures.example/dp-1.jpg");
    for (const char *withoutPicture : {"No Pictures", "Unknown"})
        EXPECT_EQ(runOffMainThread([&] { return LibraryImport::getArtistImage(settings, withoutPicture); }),
                  "ArtistImageError")
            << withoutPicture;
    // Called on the main thread it returns the error text at once, even for an artist that has
    // pictures.
    EXPECT_EQ(LibraryImport::getArtistImage(settings, "Daft Punk"), "ArtistImageError")
        << "never blocks the main thread";
}

TEST_F(ArtistLookupsTest, AServiceThatNeverAnswersEndsEachLookupAtItsTimeOut)
{
    // Every request under /2.0/, where the id search goes, hangs without an answer.
    services.server().route("/2.0/", [](const testsupport::FakeRequest &) {
        FakeResponse silent;
        silent.hang = true;
        return silent;
    });
    fanArtTV artwork(settings);
    // With 300 ms the lookup gives up and getMBID returns an empty string.
    artwork.setTimeout(300);
    EXPECT_EQ(runOffMainThread([&] { return artwork.getMBID("Daft Punk"); }), "");
}
