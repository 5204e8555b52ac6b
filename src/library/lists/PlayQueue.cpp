/*
 * Turns a live song query into a queue of object ids plus the context and request needed to read
 * them later, and reads those songs back on demand in queue order.
 */
#include "library/lists/PlayQueue.h"

#include "library/model/Song.h"

#include "store/FetchedResultsController.h"
#include "store/ManagedObjectContext.h"

PlayQueue PlayQueue::fromResults(store::FetchedResultsController &results, int row)
{
    PlayQueue queue;
    queue.ids = results.fetchedObjectIds();
    queue.context = results.managedObjectContext();
    queue.request = results.fetchRequest();
    // An out-of-range row, or an object at the row that is not a Song, leaves index at -1, which
    // libraryPlayback::play refuses.
    if (row < 0 || row >= int(queue.ids.size()))
        return queue;
    if (auto *song = dynamic_cast<Song *>(results.objectAtIndexPath(store::IndexPath{0, row}))) {
        queue.index = row;
        queue.path = song->songPath();
    }
    return queue;
}

std::vector<Song *> PlayQueue::songs() const
{
    std::vector<Song *> songs;
    if (!context)
        return songs;
    if (request)
        context->executeFetchRequest(*request); // one pass reads them all
    songs.reserve(ids.size());
    // An id without a Song yields a null entry, so positions still match the ids; paths() turns
    // such an entry into an empty string.
    for (const store::ObjectId &id : ids)
        songs.push_back(dynamic_cast<Song *>(context->existingObjectWithId(id)));
    return songs;
}

QStringList PlayQueue::paths() const
{
    QStringList paths;
    for (const Song *song : songs())
        paths << (song ? song->songPath() : QString());
    return paths;
}
