#pragma once

#include "FakeAudioPlayer.h"
#include "library/LibraryStore.h"

#include "library/MusicPlayerViewController.h"
#include "library/PlaybackController.h"
#include "library/NowPlayingPublisher.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Song.h"

#include "foundation/KeyedArchive.h"
#include "foundation/Settings.h"
#include "graphics/ImageData.h"
#include "media/NowPlayingService.h"
#include "services/SkinManager.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace testplayer {

// A library of songs named a, b, c, ... (one file and one record each, every song on an album of
// its own whose first colour is given), and the player over fake file players.
class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override { makePlayer(); }

    void makePlayer()
    {
        player.reset();
        player = std::make_unique<MusicPlayerViewController>(settings, skins, players.factory());
        player->setNowPlayingService(&service);
    }

    // A cover of the colour with a lighter disc in the middle, so that a picture shows its place.
    static QByteArray png(const QColor &color, int size = 64)
    {
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(color);
        QPainter painter(&image);
        painter.setBrush(color.lighter(160));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRect(size / 4, size / 4, size / 2, size / 2));
        painter.end();
        return graphics::ImageData::png(image);
    }

    // Adds a song whose file exists (or not); answers its record.
    Song *addSong(const QString &name, const QList<QColor> &colors = {Qt::darkBlue, Qt::yellow}, bool withFile = true)
    {
        const QString path = files.filePath(name + ".mp3");
        if (withFile) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        store::ManagedObjectContext &context = *store.context;
        auto *artist = context.insertNewObject<Artist>("Artist");
        artist->setName("Artist " + name);
        auto *album = context.insertNewObject<Album>("Album");
        album->setName("Album " + name);
        album->setArtist(artist);
        album->setAlbumArt(png(colors.value(0, Qt::gray)));
        album->setBlurriedImage(png(colors.value(0, Qt::gray).darker()));
        album->setColors(foundation::KeyedArchive::archiveColors(colors));
        auto *song = context.insertNewObject<Song>("Song");
        song->setName("Title " + name);
        song->setSongPath(path);
        song->setArtist(artist);
        song->setAlbum(album);
        EXPECT_TRUE(context.save());
        paths << path;
        songs.push_back(song);
        return song;
    }

    void addSongs(const QStringList &names)
    {
        for (const QString &name : names)
            addSong(name);
    }

    void handOff(int index) { player->initWithArray(paths, songs, index); }

    // The base name of the file that plays now.
    QString playingName() const { return players.names.value(players.names.size() - 1); }
    QStringList queueNames() const
    {
        QStringList names;
        for (const QString &path : player->arrayOfSongs())
            names << QFileInfo(path).completeBaseName();
        return names;
    }
    FakeAudioPlayer *audio() const { return players.last(); }

    testfiles::LibraryStore store;
    QTemporaryDir files;
    // What the player tells the settings, in a file of the test's own.
    foundation::Settings settings{files.filePath(QStringLiteral("settings.json"))};
    // The skin the screen dresses in, recorded in those settings.
    services::SkinManager skins{settings, QStringLiteral(":/skins"), QStringLiteral(":/images")};
    QStringList paths;
    std::vector<Song *> songs;
    media::NowPlayingService service;
    FakeAudioPlayers players;
    std::unique_ptr<MusicPlayerViewController> player;
};

} // namespace testplayer
