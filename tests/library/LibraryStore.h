#pragma once

#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/ManagedObjectModel.h"
#include "store/PersistentStoreCoordinator.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace testfiles {

inline std::shared_ptr<store::ManagedObjectModel> libraryModel()
{
    using store::AttributeType;
    store::EntityDescription artist(QStringLiteral("Artist"));
    artist.addAttribute("name", AttributeType::Text)
        .addAttribute("profileImage", AttributeType::Text)
        .addAttribute("mbid", AttributeType::Text)
        .addToMany("albums", "Album", "artist")
        .addToMany("songs", "Song", "artist")
        .addIndex({"name"});
    store::EntityDescription album(QStringLiteral("Album"));
    album.addAttribute("name", AttributeType::Text)
        .addAttribute("albumArt", AttributeType::Data)
        .addAttribute("blurriedImage", AttributeType::Data)
        .addAttribute("colors", AttributeType::Data)
        .addToOne("artist", "Artist", "albums")
        .addToMany("songs", "Song", "album")
        .addIndex({"name", "artist"});
    store::EntityDescription song(QStringLiteral("Song"));
    song.addAttribute("name", AttributeType::Text)
        .addAttribute("duration", AttributeType::Text)
        .addAttribute("songPath", AttributeType::Text)
        .addAttribute("track", AttributeType::Integer)
        .addAttribute("year", AttributeType::Text)
        .addToOne("album", "Album", "songs")
        .addToOne("artist", "Artist", "songs")
        .addToOne("genre", "Genre", "songs")
        .addIndex({"songPath"})
        .addIndex({"name"})
        .addIndex({"album", "track"})
        .addIndex({"album", "duration"});
    store::EntityDescription genre(QStringLiteral("Genre"));
    genre.addAttribute("name", AttributeType::Text).addToOne("songs", "Song", "genre");
    return std::make_shared<store::ManagedObjectModel>("Melodrift",
                                                       std::vector<store::EntityDescription>{artist, album, song, genre});
}

// A library store in a temporary folder with a main context over it.
class LibraryStore {
public:
    LibraryStore()
        : coordinator(std::make_shared<store::PersistentStoreCoordinator>(libraryModel()))
    {
        store::Error error;
        EXPECT_TRUE(coordinator->addSQLiteStore(dir.filePath("Melodrift.sqlite"), &error))
            << error.description().toStdString();
        context = std::make_unique<store::ManagedObjectContext>(coordinator);
    }

    std::vector<store::ManagedObject *> fetch(const QString &entity, const store::Predicate &where = {},
                                              const QString &sortKey = QStringLiteral("name"))
    {
        context->mergePendingChanges();
        return context->executeFetchRequest(store::FetchRequest(entity, where, {{sortKey, true}})).value_or(
            std::vector<store::ManagedObject *>{});
    }

    QString path() const { return dir.filePath("Melodrift.sqlite"); }

    QTemporaryDir dir;
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator;
    std::unique_ptr<store::ManagedObjectContext> context;
};

} // namespace testfiles
