/*
 * Builds one fake artist for each distinct artist of the demo library, in order of first
 * appearance, taking its cover, genre and id from that artist's first album, and adds each to
 * services_.
 */
#include "DemoArtistServices.h"

#include <QRegularExpression>
#include <QUuid>

namespace {

QString accountName(const QString &artist)
{
    // Keeps only ASCII letters, digits and underscores: "The Band!" becomes "TheBand".
    static const QRegularExpression notAllowed(QStringLiteral("[^A-Za-z0-9_]"));
    return QString(artist).remove(notAllowed);
}

// The same made-up id for an artist on every run.
QString stableUuid(const QString &artist)
{
    // A version 5 UUID from the null namespace and the name, so the same name always gives the
    // same id.
    return QUuid::createUuidV5(QUuid(), artist).toString(QUuid::WithoutBraces);
}

} // namespace

DemoArtistServices::DemoArtistServices(const DemoLibrary &library, const QString &coverBase)
{
    QStringList seen;
    int number = 0;
    for (const DemoAlbum &first : library.albums()) {
        if (seen.contains(first.artist))
            continue;
        seen << first.artist;
        QStringList albumNames;
        for (const DemoAlbum &album : library.albums()) {
            if (album.artist == first.artist)
                albumNames << album.name;
        }
        // coverBase is put in front as it is, so it must end with its own slash.
        const QString cover = QStringLiteral("%1covers/%2/400.jpg").arg(coverBase).arg(first.id);
        testsupport::FakeArtist artist;
        artist.name = first.artist;
        // Numbered from DEMO0001 in order of first appearance, so an artist added earlier in the
        // library renumbers every one after it.
        artist.id = QStringLiteral("DEMO%1").arg(++number, 4, 10, QLatin1Char('0'));
        artist.biography = QStringLiteral("<p>%1 is an act of the demo catalogue, playing %2. Its records: %3.</p>\n")
                               .arg(first.artist, first.genre.toLower(), albumNames.join(QStringLiteral(", ")));
        artist.pictures = {cover};
        artist.topAlbumPicture = cover;
        artist.twitterURL = QStringLiteral("https://twitter.com/") + accountName(first.artist);
        artist.mbid = stableUuid(first.artist);
        artist.sortName = first.artist;
        artist.thumbs = {cover};
        services_.addArtist(artist);
    }
}
