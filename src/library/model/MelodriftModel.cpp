#include "library/model/MelodriftModel.h"

#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Genre.h"
#include "library/model/Song.h"

#include "store/ManagedObjectModel.h"

using store::AttributeType;
using store::EntityDescription;

namespace {

EntityDescription artistEntity()
{
    EntityDescription artist(QStringLiteral("Artist"));
    artist.addAttribute(QStringLiteral("name"), AttributeType::Text)
        .addAttribute(QStringLiteral("profileImage"), AttributeType::Text)
        .addAttribute(QStringLiteral("mbid"), AttributeType::Text)
        .addToMany(QStringLiteral("albums"), QStringLiteral("Album"), QStringLiteral("artist"))
        .addToMany(QStringLiteral("songs"), QStringLiteral("Song"), QStringLiteral("artist"))
        .addIndex({QStringLiteral("name")}) // the import's lookup by name; the artist list's order
        .setFactory([] { return std::make_unique<Artist>(); });
    return artist;
}

EntityDescription albumEntity()
{
    EntityDescription album(QStringLiteral("Album"));
    album.addAttribute(QStringLiteral("name"), AttributeType::Text)
        .addAttribute(QStringLiteral("albumArt"), AttributeType::Data)
        .addAttribute(QStringLiteral("blurriedImage"), AttributeType::Data)
        .addAttribute(QStringLiteral("colors"), AttributeType::Data)
        .addToOne(QStringLiteral("artist"), QStringLiteral("Artist"), QStringLiteral("albums"))
        .addToMany(QStringLiteral("songs"), QStringLiteral("Song"), QStringLiteral("album"))
        // The import's lookup by name and artist; the album list's order by name.
        .addIndex({QStringLiteral("name"), QStringLiteral("artist")})
        .setFactory([] { return std::make_unique<Album>(); });
    return album;
}

EntityDescription songEntity()
{
    EntityDescription song(QStringLiteral("Song"));
    song.addAttribute(QStringLiteral("name"), AttributeType::Text)
        .addAttribute(QStringLiteral("duration"), AttributeType::Text)
        .addAttribute(QStringLiteral("songPath"), AttributeType::Text)
        .addAttribute(QStringLiteral("track"), AttributeType::Integer)
        .addAttribute(QStringLiteral("year"), AttributeType::Text)
        .addToOne(QStringLiteral("album"), QStringLiteral("Album"), QStringLiteral("songs"))
        .addToOne(QStringLiteral("artist"), QStringLiteral("Artist"), QStringLiteral("songs"))
        .addToOne(QStringLiteral("genre"), QStringLiteral("Genre"), QStringLiteral("songs"))
        .addIndex({QStringLiteral("songPath")})                         // a file's identity; the scan's list
        .addIndex({QStringLiteral("name")})                             // the song and file lists' order
        // One album's songs in track order; the import's duplicate test goes to the album's few songs
        // through it too. (An index of its own for that test cost every song of a scan one more leaf
        // to write, for a lookup among about a dozen rows.)
        .addIndex({QStringLiteral("album"), QStringLiteral("track")})
        .setFactory([] { return std::make_unique<Song>(); });
    return song;
}

EntityDescription genreEntity()
{
    EntityDescription genre(QStringLiteral("Genre"));
    genre.addAttribute(QStringLiteral("name"), AttributeType::Text)
        .addToOne(QStringLiteral("songs"), QStringLiteral("Song"), QStringLiteral("genre"))
        .addIndex({QStringLiteral("name")})
        .setFactory([] { return std::make_unique<Genre>(); });
    return genre;
}

} // namespace

std::shared_ptr<const store::ManagedObjectModel> MelodriftModel::create()
{
    return std::make_shared<const store::ManagedObjectModel>(
        QStringLiteral("Melodrift"),
        std::vector<EntityDescription>{artistEntity(), albumEntity(), songEntity(), genreEntity()});
}
