#pragma once

#include "catalogue/MP3SkullSearchAPIDelegate.h"
#include "catalogue/MusicAddictSearchAPIDelegate.h"
#include "catalogue/Nmp3SearchAPIDelegate.h"
#include "net/Error.h"

#include <QObject>

#include <memory>
#include <optional>

// What a delegate heard, kept apart from it so that a test can read it after the delegate is gone.
struct SiteDelegateLog {
    int hitsCalls = 0;
    int nmp3HitsCalls = 0;
    int failureCalls = 0;
    QList<SiteSearchResult> hits;
    std::optional<net::Error> error;

    int calls() const { return hitsCalls + nmp3HitsCalls + failureCalls; }
};

// Hears all three site providers and records every call.
class RecordingSiteDelegate : public QObject,
                              public MP3SkullSearchAPIDelegate,
                              public MusicAddictSearchAPIDelegate,
                              public Nmp3SearchAPIDelegate {
public:
    explicit RecordingSiteDelegate(std::shared_ptr<SiteDelegateLog> log = std::make_shared<SiteDelegateLog>())
        : log_(std::move(log))
    {
    }

    void recievedDataFromAPI(const QList<SiteSearchResult> &results) override
    {
        ++log_->hitsCalls;
        log_->hits = results;
    }
    void recievednmp3DataFromAPI(const QList<SiteSearchResult> &results) override
    {
        ++log_->nmp3HitsCalls;
        log_->hits = results;
    }
    void failedToRecieveDataWithError(const net::Error &error) override
    {
        ++log_->failureCalls;
        log_->error = error;
    }

    const SiteDelegateLog &log() const { return *log_; }

private:
    std::shared_ptr<SiteDelegateLog> log_;
};
