#pragma once

#include "store/FetchRequest.h"
#include "store/ObjectId.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Song;

namespace store {
class FetchedResultsController;
class ManagedObjectContext;
} // namespace store

// What a library list hands to the shared player: the ids of the songs in the order the list
// shows them, the row to start from and that song's file. A list of a hundred thousand songs makes
// one without reading its songs: the player reads their files in the background (see
// PlaybackController::initWithQueue), with the list's own request.
struct PlayQueue {
    std::vector<store::ObjectId> ids;
    int index = -1;
    // The file of the song at `index`.
    QString path;
    // Where the songs are read: the list's context and the request that lists them.
    store::ManagedObjectContext *context = nullptr;
    std::optional<store::FetchRequest> request;

    bool isEmpty() const { return ids.empty(); }
    // The songs of a live query in its own order, so that row `row` of the list is entry `row` of
    // the queue whatever ties the sort keys have. Reads only the tapped song.
    static PlayQueue fromResults(store::FetchedResultsController &results, int row);
    // The songs and their paths, read on the calling thread: for short lists (an album's) and for
    // players that want the records themselves.
    std::vector<Song *> songs() const;
    QStringList paths() const;
};
