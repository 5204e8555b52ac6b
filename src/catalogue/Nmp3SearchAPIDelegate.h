#pragma once

#include "catalogue/SiteSearchDelegate.h"

// Hears the outcome of one Nmp3SearchAPI request: the hits, or the failure.
class Nmp3SearchAPIDelegate : public SiteSearchDelegate {
public:
    virtual void recievednmp3DataFromAPI(const QList<SiteSearchResult> &results) = 0;
    void receiveSiteHits(const QList<SiteSearchResult> &results) final { recievednmp3DataFromAPI(results); }
};
