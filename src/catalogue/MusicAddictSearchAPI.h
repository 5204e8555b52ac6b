#pragma once

#include "catalogue/SiteSearchPage.h"

#include <QLatin1String>
#include <QString>

class MusicAddictSearchAPIDelegate;

namespace foundation {
class Settings;
}
namespace net {
class HttpClient;
}

// Searches the second MP3 site: reads its search page for a query and reports the hits (title and
// file address) to the delegate on the main thread. The request carries what it needs, so the
// provider may go away once a request is sent; a delegate that is a QObject and goes away first
// hears nothing.
class MusicAddictSearchAPI {
public:
    static constexpr QLatin1String baseAddressKey{"musicAddictBaseURL"};
    static constexpr QLatin1String defaultBaseAddress{"http://www.musicaddict.com/"};

    // Asks through the given client at the base address the settings hold; both outlive the
    // provider's requests.
    MusicAddictSearchAPI(net::HttpClient &client, const foundation::Settings &settings)
        : client_(client)
        , settings_(settings)
    {
    }

    MusicAddictSearchAPIDelegate *delegate() const { return delegate_; }
    void setDelegate(MusicAddictSearchAPIDelegate *delegate) { delegate_ = delegate; }

    // The site's search page of the query, spaces written as "-".
    void performSearchWithQuery(const QString &query) const;
    void getResultsFromUrl(const QString &address) const;

    static QString baseAddress(const foundation::Settings &settings);

private:
    static QList<SiteSearchResult> searchHits(const net::HtmlDocument &page, const QUrl &pageAddress);

    net::HttpClient &client_;
    const foundation::Settings &settings_;
    MusicAddictSearchAPIDelegate *delegate_ = nullptr;
};
