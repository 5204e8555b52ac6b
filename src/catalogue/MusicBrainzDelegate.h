#pragma once

#include <QString>
#include <QVariantMap>

namespace net {
class Error;
}

// Hears the result of a MusicBrainz artist lookup, on the thread that asked.
class MusicBrainzDelegate {
public:
    virtual ~MusicBrainzDelegate() = default;
    // Texts under "name", "sortName" and "id".
    virtual void recievedArtistSearch(const QVariantMap &artist) = 0;
    virtual void failedToRecieveDataWithError(const net::Error &error) = 0;
};
