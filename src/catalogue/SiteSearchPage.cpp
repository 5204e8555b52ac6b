/*
 * Holds the steps the site search providers share: a base address read from settings, the
 * search-page address built from a query, and the page fetch. The fetch parses the page on a
 * background queue and delivers the hits back on the main thread. It also has helpers that walk a
 * parsed page by child indexes and turn its links into absolute web addresses. The delegate form
 * of request wraps the callback form, routing its two callbacks to the delegate's hits and failure
 * calls.
 */
#include "catalogue/SiteSearchPage.h"

#include "catalogue/SiteSearchDelegate.h"

#include "foundation/Dispatch.h"
#include "foundation/Settings.h"
#include "net/HtmlDocument.h"
#include "net/HttpClient.h"

#include <QPointer>
#include <QUrl>

QString SiteSearchPage::baseAddress(const foundation::Settings &settings, const QString &settingsKey,
                                   const QString &defaultAddress)
{
    // A blank or whitespace-only setting counts as unset, so a stored "  " falls back to the
    // default.
    QString address = settings.stringForKey(settingsKey);
    if (address.trimmed().isEmpty())
        address = defaultAddress;
    // Trimmed after the fallback, so the default gets trimmed too.
    address = address.trimmed();
    // Ensures one trailing slash so a path format can be appended directly: "base" becomes
    // "base/", while "base/" is left as it is.
    if (!address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    return address;
}

QString SiteSearchPage::searchPageAddress(const QString &baseAddress, const QString &pathFormat, const QString &query,
                                          QChar spaceReplacement)
{
    QString pageName = query;
    // Spaces are swapped before encoding. With '-' as the replacement, "a b" becomes "a-b" instead
    // of "a%20b".
    pageName.replace(QLatin1Char(' '), spaceReplacement);
    // toPercentEncoding also encodes "/", "?" and "#", so the whole query lands inside the one
    // "%1" segment.
    return baseAddress + pathFormat.arg(QString::fromLatin1(QUrl::toPercentEncoding(pageName)));
}

void SiteSearchPage::request(net::HttpClient &client, const QString &address, QObject *context, Extract extract,
                             Hits onHits, Failure onFailure)
{
    // With no context the guard is always null, so this flag keeps the check below from dropping
    // the hits.
    const bool hadContext = context != nullptr;
    // The QPointer turns null when the context is destroyed. It is copied into the lambdas and
    // read only on the main thread.
    const QPointer<QObject> guard(context);
    client.get(
        QUrl(address, QUrl::StrictMode), context,
        [=](const net::Response &response) {
            // A page of megabytes takes a while to parse: never on the main thread.
            foundation::Dispatch::toBackground([=] {
                // The response is captured by copy, so the background parse works on its own copy
                // of the body and URL.
                const QList<SiteSearchResult> hits = extract(net::HtmlDocument(response.body), response.url);
                foundation::Dispatch::toMain([=] {
                    // Checked after the parse, on the main thread: a context destroyed during the
                    // parse still gets nothing.
                    if (!hadContext || guard)
                        onHits(hits);
                });
            });
        },
        std::move(onFailure));
}

void SiteSearchPage::request(net::HttpClient &client, const QString &address, SiteSearchDelegate *delegate,
                             Extract extract)
{
    // The callbacks may outlive the delegate. The weak pointer lets them skip the call instead of
    // reaching a destroyed delegate.
    const foundation::WeakPointer<SiteSearchDelegate> target(delegate);
    // dynamic_cast yields null for a delegate that is not a QObject. The first request then
    // delivers unconditionally, and only the weak pointer filters.
    request(
        client, address, dynamic_cast<QObject *>(delegate), std::move(extract),
        [target](const QList<SiteSearchResult> &hits) {
            if (SiteSearchDelegate *alive = target.get())
                alive->receiveSiteHits(hits);
        },
        [target](const net::Error &error) {
            if (SiteSearchDelegate *alive = target.get())
                alive->failedToRecieveDataWithError(error);
        });
}

net::HtmlElement SiteSearchPage::descendant(const net::HtmlElement &element, std::initializer_list<int> childIndexes)
{
    net::HtmlElement node = element;
    // QList::value gives a default element for an out-of-range index, so a path through a missing
    // child ends on that default element instead of failing.
    for (int index : childIndexes)
        node = node.children().value(index);
    return node;
}

QString SiteSearchPage::webLink(const QUrl &pageAddress, const QString &href)
{
    if (href.trimmed().isEmpty())
        return QString();
    // A relative href is resolved against the page; TolerantMode accepts loosely written links.
    const QUrl link = pageAddress.resolved(QUrl(href.trimmed(), QUrl::TolerantMode));
    const QString scheme = link.scheme().toLower();
    // The empty-host test rejects forms like "http:foo" that parse but lead nowhere.
    if (!link.isValid() || link.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    return link.toString(QUrl::FullyEncoded);
}
