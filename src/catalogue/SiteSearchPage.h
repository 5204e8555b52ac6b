#pragma once

#include "catalogue/SiteSearchResult.h"

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>

class QObject;
class QUrl;
class SiteSearchDelegate;

namespace foundation {
class Settings;
}
namespace net {
class Error;
class HttpClient;
class HtmlDocument;
class HtmlElement;
} // namespace net

// What the MP3-site search providers share: their base addresses, the search-page address built
// from a query, the page fetch, the index walk over a page's nodes and the links read from a page.
class SiteSearchPage {
public:
    using Extract = std::function<QList<SiteSearchResult>(const net::HtmlDocument &page, const QUrl &pageAddress)>;
    using Hits = std::function<void(const QList<SiteSearchResult> &hits)>;
    using Failure = std::function<void(const net::Error &error)>;

    // The base address stored under the settings key, else the default; it always ends in "/".
    static QString baseAddress(const foundation::Settings &settings, const QString &settingsKey,
                               const QString &defaultAddress);

    // The base address followed by the path, whose "%1" becomes the query with its spaces replaced,
    // percent-encoded as one path segment: "/", "?" or "#" in a query cannot change the address's
    // structure.
    static QString searchPageAddress(const QString &baseAddress, const QString &pathFormat, const QString &query,
                                     QChar spaceReplacement);

    // Fetches the page without blocking, extracts the hits on the background queue (extract must
    // touch nothing of the main thread's) and, on the main thread, hands them to onHits, or the
    // transport error, bad status, answer over the size cap or unusable address to onFailure:
    // exactly one of them, once. When a context is given and goes away first, neither is called.
    // The page goes through the given client, which outlives the request.
    static void request(net::HttpClient &client, const QString &address, QObject *context, Extract extract,
                        Hits onHits, Failure onFailure);
    // The same, reported to a provider's delegate, when there is one. A delegate that goes away
    // before the answer arrives hears nothing, whether it is a QObject or not.
    static void request(net::HttpClient &client, const QString &address, SiteSearchDelegate *delegate,
                        Extract extract);

    // Follows child indexes (text nodes counted) from the element; a null element when one is missing.
    static net::HtmlElement descendant(const net::HtmlElement &element, std::initializer_list<int> childIndexes);

    // The link as an absolute http or https address, a relative one resolved against the page's
    // address; null when the link is missing or empty, or leads anywhere else (mailto:, javascript:, ...).
    static QString webLink(const QUrl &pageAddress, const QString &href);
};
