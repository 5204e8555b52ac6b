#pragma once

#include <QString>

namespace foundation {
class Settings;
}

// Where the catalogue server lives and which chart genre was chosen, from the settings store.
class CatalogueSettings {
public:
    // Setting keys. The two addresses are absolute http(s) addresses of the server's root.
    static const QString catalogueBaseURLKey;   // "catalogueBaseURL": song search, album tracks, charts
    static const QString albumSearchBaseURLKey; // "albumSearchBaseURL": album search
    static const QString genreKey;              // "genreKey": the chart genre id

    static QString defaultCatalogueBaseURL();
    static QString defaultAlbumSearchBaseURL();

    // The stored address, or the default when none (or an empty one) is stored.
    static QString catalogueBaseURL(const foundation::Settings &settings);
    static QString albumSearchBaseURL(const foundation::Settings &settings);
    // The genre id chosen on the charts screen; 0 until one is chosen.
    static qint64 genre(const foundation::Settings &settings);
};
