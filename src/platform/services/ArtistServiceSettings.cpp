#include "services/ArtistServiceSettings.h"

#include "foundation/Settings.h"

namespace services {

const QString ArtistServiceSettings::artistInfoBaseURLKey = QStringLiteral("artistInfoBaseURL");
const QString ArtistServiceSettings::artistInfoAPIKeyKey = QStringLiteral("artistInfoAPIKey");
const QString ArtistServiceSettings::scrobblingBaseURLKey = QStringLiteral("scrobblingBaseURL");
const QString ArtistServiceSettings::scrobblingAPIKeyKey = QStringLiteral("scrobblingAPIKey");
const QString ArtistServiceSettings::artworkBaseURLKey = QStringLiteral("artworkBaseURL");
const QString ArtistServiceSettings::artworkAPIKeyKey = QStringLiteral("artworkAPIKey");
const QString ArtistServiceSettings::musicMetadataBaseURLKey = QStringLiteral("musicMetadataBaseURL");
const QString ArtistServiceSettings::scrobblingPlaceholderURLKey = QStringLiteral("scrobblingPlaceholderPictureURL");
const QString ArtistServiceSettings::profileReplacementURLKey = QStringLiteral("artistProfileReplacementURL");
const QString ArtistServiceSettings::blankAvatarURLKey = QStringLiteral("artistBlankAvatarURL");
const QString ArtistServiceSettings::socialProfileBaseURLKey = QStringLiteral("socialProfileBaseURL");

namespace {

QString storedOr(const QString &key, const char *fallback)
{
    const QString stored = foundation::Settings::standard().stringForKey(key).trimmed();
    return stored.isEmpty() ? QString::fromLatin1(fallback) : stored;
}

} // namespace

QString ArtistServiceSettings::artistInfoBaseURL()
{
    return storedOr(artistInfoBaseURLKey, "http://developer.artistinfo.melodrift.example/");
}

QString ArtistServiceSettings::artistInfoAPIKey()
{
    return storedOr(artistInfoAPIKeyKey, "Q7MZH3RXW5PLD8VKA");
}

QString ArtistServiceSettings::scrobblingBaseURL()
{
    return storedOr(scrobblingBaseURLKey, "http://ws.scrobbling.melodrift.example/");
}

QString ArtistServiceSettings::scrobblingAPIKey()
{
    return storedOr(scrobblingAPIKeyKey, "5d1f0b93c7a2e86d4f1b0c2a97e3d5b8");
}

QString ArtistServiceSettings::artworkBaseURL()
{
    return storedOr(artworkBaseURLKey, "http://api.artwork.melodrift.example/");
}

QString ArtistServiceSettings::artworkAPIKey()
{
    return storedOr(artworkAPIKeyKey, "7ab3e0c1d94f2685b0e7a1c3f5d90e24");
}

QString ArtistServiceSettings::musicMetadataBaseURL()
{
    return storedOr(musicMetadataBaseURLKey, "https://metadata.melodrift.example/");
}

QString ArtistServiceSettings::scrobblingPlaceholderURL()
{
    return storedOr(scrobblingPlaceholderURLKey, "http://userserve.scrobbling.melodrift.example/serve/_/179385.jpg");
}

QString ArtistServiceSettings::profileReplacementURL()
{
    return storedOr(profileReplacementURLKey, "http://static.melodrift.example/artist-profile.png");
}

QString ArtistServiceSettings::blankAvatarURL()
{
    return storedOr(blankAvatarURLKey, "http://static.melodrift.example/blank-avatar.png");
}

QString ArtistServiceSettings::socialProfileBaseURL()
{
    return storedOr(socialProfileBaseURLKey, "https://twitter.com/");
}

} // namespace services
