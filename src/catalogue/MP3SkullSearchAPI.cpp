/*
 * Builds search and top-list page addresses from the base address in the settings and hands each
 * request, with the delegate, to SiteSearchPage::request. The HTML that comes back is parsed by
 * one of the two static extractors into SiteSearchResult lists. searchHits splits each song label
 * into a title and an artist through labelParts.
 */
#include "catalogue/MP3SkullSearchAPI.h"

#include "catalogue/MP3SkullSearchAPIDelegate.h"
#include "foundation/Log.h"
#include "net/HtmlDocument.h"

#include <QStringList>

namespace {

QString withoutFirstCharacter(const QString &text)
{
    // Empty input yields an empty, non-null string.
    if (text.isEmpty())
        return QStringLiteral("");
    // A surrogate pair is dropped whole, so a character outside the basic plane is never split in
    // half.
    const qsizetype width = text.at(0).isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate() ? 2 : 1;
    return text.mid(width);
}

} // namespace

QString MP3SkullSearchAPI::baseAddress(const foundation::Settings &settings)
{
    return SiteSearchPage::baseAddress(settings, baseAddressKey, defaultBaseAddress);
}

void MP3SkullSearchAPI::performSearchWithQuery(const QString &query) const
{
    getResultsFromUrl(SiteSearchPage::searchPageAddress(baseAddress(settings_), QStringLiteral("mp3/%1.html"), query,
                                                        QLatin1Char('_')));
}

void MP3SkullSearchAPI::getResultsFromUrl(const QString &address) const
{
    deliver(address, &MP3SkullSearchAPI::searchHits);
}

void MP3SkullSearchAPI::getTop100() const
{
    // "top.html" is appended with no separator of its own.
    deliver(baseAddress(settings_) + QStringLiteral("top.html"), &MP3SkullSearchAPI::topList);
}

MP3SkullSearchAPI::Label MP3SkullSearchAPI::labelParts(const QString &label)
{
    QString text = label;
    // Every case-sensitive "mp3" is removed, then the label is split on '-'. The title is the
    // first piece and the artist is the last piece minus its first character. "Song - Artist mp3"
    // gives title "Song " and artist "Artist ". A label with no dash takes both from the same
    // piece, so "Song" gives artist "ong". split always returns at least one piece, so first() and
    // last() have something to read.
    text.remove(QStringLiteral("mp3"), Qt::CaseSensitive);
    const QStringList pieces = text.split(QLatin1Char('-'));
    return Label{pieces.first(), withoutFirstCharacter(pieces.last())};
}

void MP3SkullSearchAPI::deliver(const QString &address, SiteSearchPage::Extract extract) const
{
    SiteSearchPage::request(client_, address, delegate_, std::move(extract));
}

QList<SiteSearchResult> MP3SkullSearchAPI::searchHits(const net::HtmlDocument &page, const QUrl &pageAddress)
{
    QList<SiteSearchResult> hits;
    for (const net::HtmlElement &song : page.search(QStringLiteral("//div[@id='song_html']"))) {
        // Both nodes are reached by fixed child indexes. A song whose label or resolved link is
        // null is skipped.
        const QString label = SiteSearchPage::descendant(song, {3, 1, 0}).text();
        const QString href = SiteSearchPage::descendant(song, {3, 5, 1, 1, 0}).objectForKey(QStringLiteral("href"));
        const QString downloadLocation = SiteSearchPage::webLink(pageAddress, href);
        if (label.isNull() || downloadLocation.isNull())
            continue;
        const Label parts = labelParts(label);
        hits.append(SiteSearchResult::searchHit(parts.title, parts.artist, downloadLocation));
        foundation::Log::write(parts.artist);
    }
    return hits;
}

QList<SiteSearchResult> MP3SkullSearchAPI::topList(const net::HtmlDocument &page, const QUrl &pageAddress)
{
    QList<SiteSearchResult> entries;
    for (const net::HtmlElement &entry : page.search(QStringLiteral("//div[@id='content']/div"))) {
        const net::HtmlElement link = SiteSearchPage::descendant(entry, {3, 1});
        // value(0) gives a default element when the link has no children. Such entries are
        // skipped, as are those with a null address.
        const net::HtmlElement titleNode = link.children().value(0);
        const QString location = SiteSearchPage::webLink(pageAddress, link.objectForKey(QStringLiteral("href")));
        if (titleNode.isNull() || location.isNull())
            continue;
        entries.append(SiteSearchResult::topListEntry(titleNode.content(), location));
    }
    return entries;
}
