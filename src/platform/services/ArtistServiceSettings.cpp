/*
 * Defines the default for each artist-service setting and how a stored value takes its place. Each
 * TextSetting pairs a settings key with fallback text. Its value method reads that key from the
 * given settings every time it is called, so nothing is cached here. A later change to the
 * settings is therefore seen at the next call.
 */
#include "services/ArtistServiceSettings.h"

#include "foundation/Settings.h"

namespace services {

using Setting = ArtistServiceSettings::TextSetting;

// Each default base address ends in "/", because ArtistInfoAPI::address joins base and path by
// plain concatenation.
const Setting ArtistServiceSettings::artistInfoBaseURL{"artistInfoBaseURL",
                                                       "http://developer.artistinfo.melodrift.example/"};
const Setting ArtistServiceSettings::artistInfoAPIKey{"artistInfoAPIKey", "Q7SGG2EKU4MJA4KCP"};
const Setting ArtistServiceSettings::scrobblingBaseURL{"scrobblingBaseURL", "http://ws.scrobbling.melodrift.example/"};
const Setting ArtistServiceSettings::scrobblingAPIKey{"scrobblingAPIKey", "5d773cc5d234a406689e1b18ce250428"};
const Setting ArtistServiceSettings::artworkBaseURL{"artworkBaseURL", "http://api.artwork.melodrift.example/"};
const Setting ArtistServiceSettings::artworkAPIKey{"artworkAPIKey", "7a7d29687227a1b0adce025a4edcd752"};
const Setting ArtistServiceSettings::musicMetadataBaseURL{"musicMetadataBaseURL", "https://metadata.melodrift.example/"};
const Setting ArtistServiceSettings::scrobblingPlaceholderURL{
    "scrobblingPlaceholderPictureURL", "http://userserve.scrobbling.melodrift.example/serve/_/179385.jpg"};
const Setting ArtistServiceSettings::profileReplacementURL{"artistProfileReplacementURL",
                                                           "http://static.melodrift.example/artist-profile.png"};
const Setting ArtistServiceSettings::blankAvatarURL{"artistBlankAvatarURL",
                                                    "http://static.melodrift.example/blank-avatar.png"};
const Setting ArtistServiceSettings::socialProfileBaseURL{"socialProfileBaseURL", "https://twitter.com/"};

QString ArtistServiceSettings::TextSetting::value(const foundation::Settings &settings) const
{
    const QString stored = settings.stringForKey(key).trimmed();
    return stored.isEmpty() ? fallback : stored;
}

} // namespace services
