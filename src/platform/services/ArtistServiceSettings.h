#pragma once

#include <QString>

namespace foundation {
class Settings;
}

namespace services {

// Where the artist-information, scrobbling, artwork and music-metadata services live, the keys the
// application sends them, and the few fixed pictures and addresses the artist pages rely on. Every
// value is a setting; an absent or blank one stands for its default.
class ArtistServiceSettings {
public:
    struct TextSetting {
        QString key;
        QString fallback;
        // The text stored in the settings, trimmed, or the fallback while none is stored.
        QString value(const foundation::Settings &settings) const;
    };

    static const TextSetting artistInfoBaseURL;
    static const TextSetting artistInfoAPIKey;
    static const TextSetting scrobblingBaseURL;
    static const TextSetting scrobblingAPIKey;
    static const TextSetting artworkBaseURL;
    static const TextSetting artworkAPIKey;
    static const TextSetting musicMetadataBaseURL;
    // The scrobbling service's stand-in picture for artists it has none of.
    static const TextSetting scrobblingPlaceholderURL;
    // Shown as the profile picture in place of that stand-in.
    static const TextSetting profileReplacementURL;
    static const TextSetting blankAvatarURL;
    // The social network's https web address up to and including the "/" after the host.
    static const TextSetting socialProfileBaseURL;
};

} // namespace services
