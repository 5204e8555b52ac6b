/*
 * Builds the search page address for a query from the base address in the settings. It asks
 * SiteSearchPage to fetch that page, and SiteSearchPage hands the page and its address to
 * searchHits, which turns it into hits.
 */
#include "catalogue/MusicAddictSearchAPI.h"

#include "catalogue/MusicAddictSearchAPIDelegate.h"
#include "net/HtmlDocument.h"

QString MusicAddictSearchAPI::baseAddress(const foundation::Settings &settings)
{
    return SiteSearchPage::baseAddress(settings, baseAddressKey, defaultBaseAddress);
}

void MusicAddictSearchAPI::performSearchWithQuery(const QString &query) const
{
    getResultsFromUrl(SiteSearchPage::searchPageAddress(baseAddress(settings_), QStringLiteral("mp3/%1.html"), query,
                                                        QLatin1Char('-')));
}

void MusicAddictSearchAPI::getResultsFromUrl(const QString &address) const
{
    SiteSearchPage::request(client_, address, delegate_, &MusicAddictSearchAPI::searchHits);
}

QList<SiteSearchResult> MusicAddictSearchAPI::searchHits(const net::HtmlDocument &page, const QUrl &pageAddress)
{
    QList<SiteSearchResult> hits;
    const QString hitLinks = QStringLiteral("//div[@class='right']/ul/li/p[@class='title']/a");
    // Each title link in the result list gives one hit, titled by its first child's content. A
    // link with no child, or whose href webLink turns into a null address, is skipped, so a page
    // without such links gives an empty list.
    for (const net::HtmlElement &link : page.search(hitLinks)) {
        const net::HtmlElement titleNode = link.firstChild();
        const QString downloadLocation = SiteSearchPage::webLink(pageAddress, link.objectForKey(QStringLiteral("href")));
        if (titleNode.isNull() || downloadLocation.isNull())
            continue;
        hits.append(SiteSearchResult::searchHit(titleNode.content(), downloadLocation));
    }
    return hits;
}
