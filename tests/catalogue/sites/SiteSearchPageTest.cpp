/*
 * Tests the static helpers behind searching the music sites with tables of inputs and expected
 * outputs, printing each input beside its failure. The helpers split an MP3Skull link label into
 * artist and title, resolve a link against its page and keep only web links, and build a search
 * page address from a query. They also read each site's base address from settings with a default,
 * and give the dictionary keys of each kind of SiteSearchResult. The included printers make
 * QString and result values readable in failure messages.
 */
#include "SitePrinters.h"

#include "catalogue/MP3SkullSearchAPI.h"
#include "catalogue/MusicAddictSearchAPI.h"
#include "catalogue/Nmp3SearchAPI.h"
#include "catalogue/SiteSearchPage.h"
#include "foundation/Settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>

// By the cases, every lower-case "mp3" is removed, while "MP3" and "Mp3" stay. The artist is the
// text before the first "-", or the whole label when it has no dash. The title is the text after
// the last "-" with its first character dropped. For example, " Live " becomes "Live ", "Hello"
// becomes "ello", and "🎵Jóga" loses the whole emoji.
TEST(SiteSearchPageTest, LabelSplitsIntoArtistAndTitle)
{
    const struct {
        QString label;
        QString artist;
        QString title;
    } cases[] = {
        {"Adele - Hello mp3", "Adele ", "Hello "},
        {"Adele - Hello - Live mp3", "Adele ", "Live "},
        {"Kmp3ers - Smp3ong", "Kers ", "Song"},
        {"Adele-Hello", "Adele", "ello"},
        {"No Dash Here", "No Dash Here", "o Dash Here"},
        {"Adele - ", "Adele ", ""},
        {"Adele -", "Adele ", ""},
        {"- Hello", "", "Hello"},
        {"mp3", "", ""},
        {"", "", ""},
        {"MP3 Band - Mp3 Song", "MP3 Band ", "Mp3 Song"},
        {QString::fromUtf8("Björk - 🎵Jóga"), QString::fromUtf8("Björk "), QString::fromUtf8("🎵Jóga")},
        {QString::fromUtf8("Björk -🎵Jóga"), QString::fromUtf8("Björk "), QString::fromUtf8("Jóga")},
    };
    for (const auto &c : cases) {
        const MP3SkullSearchAPI::Label parts = MP3SkullSearchAPI::labelParts(c.label);
        EXPECT_EQ(parts.artist, c.artist) << c.label.toStdString();
        EXPECT_EQ(parts.title, c.title) << c.label.toStdString();
    }
}

// Links resolve against the page's address. The scheme and host are written in lower case, a link
// starting with "//" takes the page's scheme, surrounding spaces are trimmed, and inner spaces are
// percent-encoded. Any scheme other than http or https, and a blank link, give a null string.
TEST(SiteSearchPageTest, LinksAreResolvedAgainstThePageAndOnlyWebLinksKept)
{
    const QUrl page("http://site.example.com/mp3/some_query.html");
    const struct {
        QString href;
        QString link;
    } cases[] = {
        {"http://files.example.com/a.mp3", "http://files.example.com/a.mp3"},
        {"HTTPS://Files.Example.com/a.mp3", "https://files.example.com/a.mp3"},
        {"/files/a.mp3", "http://site.example.com/files/a.mp3"},
        {"a.mp3", "http://site.example.com/mp3/a.mp3"},
        {"../a.mp3?x=1&y=2", "http://site.example.com/a.mp3?x=1&y=2"},
        {"//cdn.example.com/a.mp3", "http://cdn.example.com/a.mp3"},
        {"  /spaced.mp3  ", "http://site.example.com/spaced.mp3"},
        {"/with space.mp3", "http://site.example.com/with%20space.mp3"},
        {"javascript:download(1)", QString()},
        {"mailto:someone@example.com", QString()},
        {"ftp://files.example.com/a.mp3", QString()},
        {"file:///etc/passwd", QString()},
        {"data:audio/mpeg;base64,AAAA", QString()},
        {"", QString()},
        {"   ", QString()},
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        const QString link = SiteSearchPage::webLink(page, c.href);
        EXPECT_EQ(link, c.link) << c.href.toStdString();
        // Checking isNull separately means an empty but non-null result would fail where a null
        // one is expected.
        EXPECT_EQ(link.isNull(), c.link.isNull()) << c.href.toStdString();
    }
}

// The query fills the %1 slot as one path segment. Spaces become the given separator, and "/", "%"
// and "#" are percent-encoded, so for example "a b/c" becomes "a_b%2Fc". A "%1" inside the query
// stays literal as "%251".
TEST(SiteSearchPageTest, SearchPageAddressKeepsTheQueryInOneSegment)
{
    const QString base = "http://site.example.com/";
    EXPECT_EQ(SiteSearchPage::searchPageAddress(base, "mp3/%1.html", "a b/c", '_'),
              "http://site.example.com/mp3/a_b%2Fc.html");
    EXPECT_EQ(SiteSearchPage::searchPageAddress(base, "en/download-music/%1.html", "%1 %2#", '-'),
              "http://site.example.com/en/download-music/%251-%252%23.html");
    // The address reads back as the same single segment.
    const QUrl url(SiteSearchPage::searchPageAddress(base, "mp3/%1.html", "x/../y?z", '-'), QUrl::StrictMode);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.path(QUrl::FullyDecoded), "/mp3/x/../y?z.html");
    EXPECT_EQ(url.path(QUrl::FullyEncoded), "/mp3/x%2F..%2Fy%3Fz.html");
    EXPECT_FALSE(url.hasQuery());
    EXPECT_FALSE(url.hasFragment());
}

// A missing, empty or blank stored value gives the site's default. A stored value is trimmed and
// gets a trailing slash when it lacks one.
TEST(SiteSearchPageTest, BaseAddressesComeFromSettingsAndEndInASlash)
{
    QTemporaryDir folder;
    foundation::Settings settings(folder.filePath("settings.json"));
    const struct {
        QString stored;
        QString address;
    } cases[] = {
        {QString(), "http://mp3skull.com/"},
        {"", "http://mp3skull.com/"},
        {"   ", "http://mp3skull.com/"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
        {" http://127.0.0.1:8080/site ", "http://127.0.0.1:8080/site/"},
    };
    for (const auto &c : cases) {
        // A null string in the table stands for removing the key, which is tested apart from
        // storing an empty string.
        if (c.stored.isNull())
            settings.remove(MP3SkullSearchAPI::baseAddressKey);
        else
            settings.setString(MP3SkullSearchAPI::baseAddressKey, c.stored);
        EXPECT_EQ(MP3SkullSearchAPI::baseAddress(settings), c.address) << c.stored.toStdString();
    }
    // With every key removed, each of the other two sites gives its own default.
    settings.remove(MP3SkullSearchAPI::baseAddressKey);
    settings.remove(MusicAddictSearchAPI::baseAddressKey);
    settings.remove(Nmp3SearchAPI::baseAddressKey);
    EXPECT_EQ(MusicAddictSearchAPI::baseAddress(settings), "http://www.musicaddict.com/");
    EXPECT_EQ(Nmp3SearchAPI::baseAddress(settings), "http://nmp3.net/");
}

// A search hit has type 1 and a download location, and has an artist key only when it was given an
// artist. A top-list entry has type 0 and a plain "location", so its download location is null.
TEST(SiteSearchPageTest, ResultsCarryOnlyTheirKindsKeys)
{
    const SiteSearchResult withArtist = SiteSearchResult::searchHit("T", "A", "http://x/a.mp3");
    EXPECT_EQ(withArtist.dictionary(), (QVariantMap{{"type", 1}, {"title", "T"}, {"artist", "A"},
                                                    {"download-location", "http://x/a.mp3"}}));
    const SiteSearchResult withoutArtist = SiteSearchResult::searchHit("T", "http://x/a.mp3");
    EXPECT_EQ(withoutArtist.dictionary(),
              (QVariantMap{{"type", 1}, {"title", "T"}, {"download-location", "http://x/a.mp3"}}));
    EXPECT_TRUE(withoutArtist.artist().isNull());
    EXPECT_FALSE(withoutArtist.objectForKey("artist").isValid());
    const SiteSearchResult entry = SiteSearchResult::topListEntry("T", "http://x/song.html");
    EXPECT_EQ(entry.dictionary(), (QVariantMap{{"type", 0}, {"title", "T"}, {"location", "http://x/song.html"}}));
    EXPECT_EQ(entry.type(), SiteSearchResult::TopListEntry);
    EXPECT_TRUE(entry.downloadLocation().isNull());
}
