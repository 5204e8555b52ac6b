#pragma once

#include <QStringList>

#include <vector>

class Song;

namespace store {
class FetchedResultsController;
}

// What a library list hands to the shared player: the songs in the order the list shows them,
// their paths in the same order, and the row to start from.
struct PlayQueue {
    QStringList paths;
    std::vector<Song *> songs;
    int index = -1;

    bool isEmpty() const { return songs.empty(); }
    // The songs of a live query in its own order, so that row `row` of the list is entry `row` of
    // the queue whatever ties the sort keys have. Their values are read in one pass over the store.
    static PlayQueue fromResults(store::FetchedResultsController &results, int row);
};
