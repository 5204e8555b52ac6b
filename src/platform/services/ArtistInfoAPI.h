#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

class QJsonValue;


namespace foundation {
class Settings;
}

namespace services {

// The artist-information and scrobbling web services: every request's
// address and the fields read from each answer. Query values are percent-encoded as UTF-8 (so "&",
// "=", "#", "?" and non-ASCII letters stay inside their value) and the keys keep the services'
// order. Readers never fail: a missing field gives an empty result.
class ArtistInfoAPI {
public:
    // The pictures answer: whether the service said it has none ("total" 0), and its first picture.
    struct Pictures {
        bool none = false;
        QString firstURL;
    };
    // The links answer; a field the service did not send holds its marker text.
    struct Links {
        QString official;
        QString twitter;
        QString wiki;
    };
    static const QString officialMarker; // "offical"
    static const QString twitterMarker;  // "twitter"
    static const QString wikiMarker;     // "wiki"

    using Query = QList<QPair<QString, QString>>;
    // base + path + "?" + every key=value, values percent-encoded, in the order given.
    static QUrl address(const QString &base, const QString &path, const Query &query);
    // The address as it may go to the log: without its query, so no key is ever written down.
    static QString loggable(const QUrl &url);

    // The services' addresses and keys are those the given settings hold.
    static QUrl artistSearchURL(const foundation::Settings &settings, const QString &name);
    static QUrl biographyURL(const foundation::Settings &settings, const QString &artistID);
    static QUrl picturesURL(const foundation::Settings &settings, const QString &artistID);
    static QUrl linksURL(const foundation::Settings &settings, const QString &artistID);
    // Scrobbling service: the artist's top albums.
    static QUrl topAlbumsURL(const foundation::Settings &settings, const QString &artistName);

    // The first artist's id, as text; nothing when the answer names no artist.
    static std::optional<QString> readArtistID(const QByteArray &answer);
    // The first biography's text as sent (markup and all).
    static QString readBiography(const QByteArray &answer);
    // Every complete tag, from a "<" to the next ">", removed wherever the same tag text stands;
    // an unclosed "<" stays. White space and newlines are trimmed at both ends. One pass over the
    // text, touching nothing shared: long biographies are cleaned on a worker thread.
    static QString cleanBiography(const QString &text);
    static Pictures readPictures(const QByteArray &answer);
    // The social profile is kept only on the host the settings name.
    static Links readLinks(const foundation::Settings &settings, const QByteArray &answer);
    // The fourth picture of the first top album ("album" may be a list or one album).
    static QString readTopAlbumPicture(const QByteArray &answer);

    // The account name of a social-network profile address on the known host, over http or https;
    // nothing when the address is elsewhere or the name holds anything but A-Z a-z 0-9 _.
    static std::optional<QString> socialAccount(const foundation::Settings &settings, const QString &profileURL);
    // The https profile page of an account name that socialAccount accepted.
    static QUrl socialProfileURL(const foundation::Settings &settings, const QString &account);

    // "%@" of a JSON value: strings as they are, numbers in decimal, else empty.
    static QString textOf(const QJsonValue &value);
};

} // namespace services
