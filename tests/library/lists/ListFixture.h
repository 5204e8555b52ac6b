#pragma once

#include "library/LibraryStore.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Genre.h"
#include "library/model/Song.h"

#include "store/ManagedObjectContext.h"
#include "support/FakeAppServices.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <QStringList>

#include <gtest/gtest.h>

// A library store filled by hand, and helpers to read what a list shows.
class ListFixture : public ::testing::Test {
protected:
    store::ManagedObjectContext &context() { return *library.context; }

    Artist *artist(const QString &name)
    {
        auto *artist = context().insertNewObject<Artist>(QStringLiteral("Artist"));
        artist->setName(name);
        return artist;
    }

    Album *album(const QString &name, Artist *artist)
    {
        auto *album = context().insertNewObject<Album>(QStringLiteral("Album"));
        album->setName(name);
        album->setArtist(artist);
        return album;
    }

    Song *song(const QString &name, Album *album, qint64 track = 0)
    {
        auto *song = context().insertNewObject<Song>(QStringLiteral("Song"));
        song->setName(name);
        song->setTrack(track);
        song->setSongPath(QStringLiteral("/music/%1-%2.mp3").arg(name).arg(++paths_));
        song->setDuration(QStringLiteral("3:0%1").arg(paths_ % 10));
        if (album) {
            song->setAlbum(album);
            song->setArtist(album->artist());
        }
        return song;
    }

    void save()
    {
        store::Error error;
        ASSERT_TRUE(context().save(&error)) << error.description().toStdString();
    }

    // Saves from a context of its own, as the scan does; the main context hears of it at once.
    template <typename Work>
    void saveInBackground(Work work)
    {
        auto background = library.backgroundContext();
        work(*background);
        store::Error error;
        ASSERT_TRUE(background->save(&error)) << error.description().toStdString();
        context().mergePendingChanges();
    }

    // The title of every row of the table, in order, as its cells show them.
    static QStringList titles(ui::TableView &table)
    {
        QStringList shown;
        for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
            std::unique_ptr<ui::TableViewCell> cell =
                table.dataSource()->cellForRow(table, ui::IndexPath::forRow(row, 0));
            shown << cell->textLabel()->text();
        }
        return shown;
    }

    testfiles::LibraryStore library;
    // No application: the lists are given their context and reach no player.
    testsupport::FakeAppServices services;

private:
    int paths_ = 0;
};
