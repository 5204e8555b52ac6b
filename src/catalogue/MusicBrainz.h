#pragma once

#include "catalogue/MusicBrainzDelegate.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace foundation {
class Settings;
}

// Artist lookups in the music-metadata service, whose answers are XML. Both methods block their
// caller until the answer is in, so call them off the main thread (there they fail at once).
class MusicBrainz {
public:
    // Asks the service whose address the settings hold; they outlive the lookups.
    explicit MusicBrainz(const foundation::Settings &settings) : settings_(settings) {}

    std::shared_ptr<MusicBrainzDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<MusicBrainzDelegate> delegate) { delegate_ = std::move(delegate); }

    static QUrl artistSearchURL(const foundation::Settings &settings, const QString &artistName);
    // The first artist of an answer: "name", "sortName" and "id"; empty when it lists none.
    static QVariantMap firstArtist(const QByteArray &answer);

    // Tells the delegate the first matching artist, or why there is none.
    void getArtist(const QString &artistName);
    // The first matching artist's id; empty when there is none.
    QString getArtistID(const QString &artistName) const;

    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }

private:
    const foundation::Settings &settings_;
    std::shared_ptr<MusicBrainzDelegate> delegate_;
    int timeoutMs_ = 15000;
};
