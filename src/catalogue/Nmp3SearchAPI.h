#pragma once

#include "catalogue/SiteSearchPage.h"

#include <QLatin1String>
#include <QString>

class Nmp3SearchAPIDelegate;

namespace foundation {
class Settings;
}
namespace net {
class HttpClient;
}

// Searches the third MP3 site: reads its search page for a query and reports the hits (title and
// file address) to the delegate on the main thread. The request carries what it needs, so the
// provider may go away once a request is sent; a delegate that is a QObject and goes away first
// hears nothing.
class Nmp3SearchAPI {
public:
    static constexpr QLatin1String baseAddressKey{"nmp3BaseURL"};
    static constexpr QLatin1String defaultBaseAddress{"http://nmp3.net/"};

    // Asks through the given client at the base address the settings hold; both outlive the
    // provider's requests.
    Nmp3SearchAPI(net::HttpClient &client, const foundation::Settings &settings)
        : client_(client)
        , settings_(settings)
    {
    }

    Nmp3SearchAPIDelegate *delegate() const { return delegate_; }
    void setDelegate(Nmp3SearchAPIDelegate *delegate) { delegate_ = delegate; }

    // The site's search page of the query, spaces written as "-".
    void performnmp3SearchWithQuery(const QString &query) const;
    void getResultsFromUrl(const QString &address) const;

    static QString baseAddress(const foundation::Settings &settings);

private:
    static QList<SiteSearchResult> searchHits(const net::HtmlDocument &page, const QUrl &pageAddress);

    net::HttpClient &client_;
    const foundation::Settings &settings_;
    Nmp3SearchAPIDelegate *delegate_ = nullptr;
};
