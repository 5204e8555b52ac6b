#pragma once

#include "catalogue/SiteSearchResult.h"
#include "foundation/Lifetime.h"

#include <QList>

namespace net {
class Error;
}

// Hears the outcome of one Nmp3SearchAPI request: the hits, or the failure.
class Nmp3SearchAPIDelegate : public foundation::Lifetime {
public:
    virtual ~Nmp3SearchAPIDelegate() = default;
    virtual void recievednmp3DataFromAPI(const QList<SiteSearchResult> &results) = 0;
    virtual void failedToRecieveDataWithError(const net::Error &error) = 0;
};
