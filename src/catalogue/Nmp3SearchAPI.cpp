/*
 * Searches the site for a query: the settings give the base address, SiteSearchPage fetches the
 * search page, and searchHits reads each matched song block into a title and a download address.
 * Every page searchHits reads is also written to the log as the list of its matched elements.
 */
#include "catalogue/Nmp3SearchAPI.h"

#include "catalogue/Nmp3SearchAPIDelegate.h"
#include "foundation/Log.h"
#include "net/HtmlDocument.h"

#include <QStringList>

namespace {

// "(\n    <div class="maincontent">,\n    ...\n)": the matched elements, for the log.
QString describe(const QList<net::HtmlElement> &elements)
{
    QStringList lines;
    for (const net::HtmlElement &element : elements) {
        QString tag = QStringLiteral("<") + element.tagName();
        const QHash<QString, QString> attributes = element.attributes();
        QStringList names = attributes.keys();
        // Names are sorted because the hash has no fixed order, so the same element logs the same
        // line each time.
        names.sort();
        for (const QString &name : names)
            tag += QStringLiteral(" %1=\"%2\"").arg(name, attributes.value(name));
        lines.append(QStringLiteral("    ") + tag + QStringLiteral(">"));
    }
    // An empty match list still logs both parentheses.
    if (lines.isEmpty())
        return QStringLiteral("(\n)");
    return QStringLiteral("(\n") + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n)");
}

} // namespace

QString Nmp3SearchAPI::baseAddress(const foundation::Settings &settings)
{
    return SiteSearchPage::baseAddress(settings, baseAddressKey, defaultBaseAddress);
}

void Nmp3SearchAPI::performnmp3SearchWithQuery(const QString &query) const
{
    getResultsFromUrl(SiteSearchPage::searchPageAddress(
        baseAddress(settings_), QStringLiteral("en/download-music/%1.html"), query, QLatin1Char('-')));
}

void Nmp3SearchAPI::getResultsFromUrl(const QString &address) const
{
    SiteSearchPage::request(client_, address, delegate_, &Nmp3SearchAPI::searchHits);
}

QList<SiteSearchResult> Nmp3SearchAPI::searchHits(const net::HtmlDocument &page, const QUrl &pageAddress)
{
    const QList<net::HtmlElement> songs = page.search(QStringLiteral("//div[@class='maincontent']"));
    foundation::Log::write(QStringLiteral("===") + describe(songs));
    QList<SiteSearchResult> hits;
    for (const net::HtmlElement &song : songs) {
        const net::HtmlElement titleNode = song.firstChild();
        // The address comes from the href of what SiteSearchPage::descendant returns for path {2,
        // 1, 0} under the song block. A song whose address comes out null, or that has no first
        // child for the title, is skipped below.
        const QString href = SiteSearchPage::descendant(song, {2, 1, 0}).objectForKey(QStringLiteral("href"));
        const QString downloadLocation = SiteSearchPage::webLink(pageAddress, href);
        if (titleNode.isNull() || downloadLocation.isNull())
            continue;
        hits.append(SiteSearchResult::searchHit(titleNode.content(), downloadLocation));
    }
    return hits;
}
