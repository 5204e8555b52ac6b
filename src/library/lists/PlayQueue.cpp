#include "library/lists/PlayQueue.h"

#include "library/model/Song.h"

#include "store/FetchedResultsController.h"
#include "store/ManagedObjectContext.h"

PlayQueue PlayQueue::fromResults(store::FetchedResultsController &results, int row)
{
    PlayQueue queue;
    // One fetch reads every song's values together; the results then hand out those same objects
    // instead of reading them one by one.
    results.managedObjectContext()->executeFetchRequest(results.fetchRequest());
    const std::vector<store::ManagedObject *> objects = results.fetchedObjects();
    queue.songs.reserve(objects.size());
    for (store::ManagedObject *object : objects) {
        if (auto *song = dynamic_cast<Song *>(object)) {
            queue.songs.push_back(song);
            queue.paths << song->songPath();
        }
    }
    if (queue.songs.size() == objects.size() && row >= 0 && row < int(queue.songs.size()))
        queue.index = row;
    return queue;
}
