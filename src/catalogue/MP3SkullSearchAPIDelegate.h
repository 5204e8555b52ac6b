#pragma once

#include "catalogue/SiteSearchDelegate.h"

// Hears the outcome of one MP3SkullSearchAPI request: the hits, or the failure.
class MP3SkullSearchAPIDelegate : public SiteSearchDelegate {
public:
    virtual void recievedDataFromAPI(const QList<SiteSearchResult> &results) = 0;
    void receiveSiteHits(const QList<SiteSearchResult> &results) final { recievedDataFromAPI(results); }
};
