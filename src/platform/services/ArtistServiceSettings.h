#pragma once

#include <QString>


namespace services {

// Where the artist-information, scrobbling, artwork and music-metadata services live, the keys the
// application sends them, and the few fixed pictures and addresses the artist pages rely on. Every
// value is a setting; an absent or empty one gives the default.
class ArtistServiceSettings {
public:
    static const QString artistInfoBaseURLKey;      // "artistInfoBaseURL"
    static const QString artistInfoAPIKeyKey;       // "artistInfoAPIKey"
    static const QString scrobblingBaseURLKey;      // "scrobblingBaseURL"
    static const QString scrobblingAPIKeyKey;       // "scrobblingAPIKey"
    static const QString artworkBaseURLKey;         // "artworkBaseURL"
    static const QString artworkAPIKeyKey;          // "artworkAPIKey"
    static const QString musicMetadataBaseURLKey;   // "musicMetadataBaseURL"
    static const QString scrobblingPlaceholderURLKey; // "scrobblingPlaceholderPictureURL"
    static const QString profileReplacementURLKey;  // "artistProfileReplacementURL"
    static const QString blankAvatarURLKey;         // "artistBlankAvatarURL"
    static const QString socialProfileBaseURLKey;   // "socialProfileBaseURL"

    static QString artistInfoBaseURL();
    static QString artistInfoAPIKey();
    static QString scrobblingBaseURL();
    static QString scrobblingAPIKey();
    static QString artworkBaseURL();
    static QString artworkAPIKey();
    static QString musicMetadataBaseURL();
    // The scrobbling service's stand-in picture for artists it has none of.
    static QString scrobblingPlaceholderURL();
    // Shown as the profile picture in place of that stand-in.
    static QString profileReplacementURL();
    static QString blankAvatarURL();
    // The social network's https web address up to and including the "/" after the host.
    static QString socialProfileBaseURL();
};

} // namespace services
