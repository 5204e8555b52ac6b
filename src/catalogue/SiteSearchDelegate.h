#pragma once

#include "catalogue/SiteSearchResult.h"
#include "foundation/Lifetime.h"

#include <QList>

namespace net {
class Error;
}

// What the delegate of any MP3-site provider hears of one request: the hits, or the failure. Each
// site's own delegate interface names its hits call and hands receiveSiteHits on to it, so the
// providers deliver to all of them alike.
class SiteSearchDelegate : public foundation::Lifetime {
public:
    virtual ~SiteSearchDelegate() = default;
    virtual void receiveSiteHits(const QList<SiteSearchResult> &results) = 0;
    virtual void failedToRecieveDataWithError(const net::Error &error) = 0;
};
