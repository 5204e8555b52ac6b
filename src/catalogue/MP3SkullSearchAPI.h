#pragma once

#include "catalogue/SiteSearchPage.h"

#include <QLatin1String>
#include <QString>

class MP3SkullSearchAPIDelegate;

namespace foundation {
class Settings;
}
namespace net {
class HttpClient;
}

// Searches the first MP3 site: reads its search page for a query, or its top list, and reports
// the hits to the delegate on the main thread. The request carries what it needs, so the provider
// may go away once a request is sent; a delegate that is a QObject and goes away first hears nothing.
class MP3SkullSearchAPI {
public:
    static constexpr QLatin1String baseAddressKey{"mp3SkullBaseURL"};
    static constexpr QLatin1String defaultBaseAddress{"http://mp3skull.com/"};

    // The artist and title read from a hit's label.
    struct Label {
        QString artist;
        QString title;
    };

    // Asks through the given client at the base address the settings hold; both outlive the
    // provider's requests.
    MP3SkullSearchAPI(net::HttpClient &client, const foundation::Settings &settings)
        : client_(client)
        , settings_(settings)
    {
    }

    MP3SkullSearchAPIDelegate *delegate() const { return delegate_; }
    void setDelegate(MP3SkullSearchAPIDelegate *delegate) { delegate_ = delegate; }

    // The site's search page of the query, spaces written as "_".
    void performSearchWithQuery(const QString &query) const;
    void getResultsFromUrl(const QString &address) const;
    // The site's top list: entries of type 0 with the address of each song's page.
    void getTop100() const;

    static QString baseAddress(const foundation::Settings &settings);
    // "Artist - Title mp3" -> artist "Artist ", title "Title ": every "mp3" removed, the artist
    // before the first "-", the title after the last "-" less its first character.
    static Label labelParts(const QString &label);

private:
    void deliver(const QString &address, SiteSearchPage::Extract extract) const;
    static QList<SiteSearchResult> searchHits(const net::HtmlDocument &page, const QUrl &pageAddress);
    static QList<SiteSearchResult> topList(const net::HtmlDocument &page, const QUrl &pageAddress);

    net::HttpClient &client_;
    const foundation::Settings &settings_;
    MP3SkullSearchAPIDelegate *delegate_ = nullptr;
};
