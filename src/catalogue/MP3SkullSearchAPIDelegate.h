#pragma once

#include "catalogue/SiteSearchResult.h"
#include "foundation/Lifetime.h"

#include <QList>

namespace net {
class Error;
}

// Hears the outcome of one MP3SkullSearchAPI request: the hits, or the failure.
class MP3SkullSearchAPIDelegate : public foundation::Lifetime {
public:
    virtual ~MP3SkullSearchAPIDelegate() = default;
    virtual void recievedDataFromAPI(const QList<SiteSearchResult> &results) = 0;
    virtual void failedToRecieveDataWithError(const net::Error &error) = 0;
};
