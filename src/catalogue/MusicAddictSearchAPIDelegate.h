#pragma once

#include "catalogue/SiteSearchResult.h"
#include "foundation/Lifetime.h"

#include <QList>

namespace net {
class Error;
}

// Hears the outcome of one MusicAddictSearchAPI request: the hits, or the failure.
class MusicAddictSearchAPIDelegate : public foundation::Lifetime {
public:
    virtual ~MusicAddictSearchAPIDelegate() = default;
    virtual void recievedDataFromAPI(const QList<SiteSearchResult> &results) = 0;
    virtual void failedToRecieveDataWithError(const net::Error &error) = 0;
};
