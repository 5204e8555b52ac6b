/*
 * Keeps, for each known file path, how many songs point at it, plus each song's current path, so a
 * path stays known while any song still uses it. Change sets heard by the context's listener are
 * queued in heard_ and applied only in update, after the context merges pending changes. A
 * replaced store drops everything and rereads all songs.
 */
#include "library/KnownPaths.h"

#include "library/model/Song.h"
#include "store/ChangeSet.h"
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectModel.h"
#include "store/PersistentStoreCoordinator.h"

KnownPaths::KnownPaths(const std::shared_ptr<store::PersistentStoreCoordinator> &coordinator)
    : context_(coordinator, store::ManagedObjectContext::ConcurrencyType::PrivateQueue)
    , songEntity_(coordinator->managedObjectModel().entityIndex(QStringLiteral("Song")).value_or(-1))
{
    // Listening starts before the first read, so no save falls between the two.
    context_.addChangeListener([this](const store::ChangeSet &changes) { heard_.push_back(changes); });
    readAll();
}

void KnownPaths::readAll()
{
    songsAt_.clear();
    pathOfSong_.clear();
    // Read through a context of its own, so that the songs read are not kept once their paths are.
    store::ManagedObjectContext reader(context_.sharedPersistentStoreCoordinator(),
                                       store::ManagedObjectContext::ConcurrencyType::PrivateQueue);
    const auto songs = reader.executeFetchRequest(store::FetchRequest(QStringLiteral("Song")));
    // A failed fetch leaves both maps empty.
    for (store::ManagedObject *object : songs.value_or(std::vector<store::ManagedObject *>{})) {
        if (const auto *song = dynamic_cast<const Song *>(object))
            add(song->objectId(), song->songPath());
    }
}

void KnownPaths::update()
{
    context_.mergePendingChanges();
    std::vector<store::ChangeSet> heard;
    // Swapping empties heard_ first, so each change set is taken exactly once.
    heard.swap(heard_);
    for (const store::ChangeSet &changes : heard)
        take(changes);
}

void KnownPaths::add(const store::ObjectId &song, const QString &path)
{
    // Example: a song known at a.mp3 added again at b.mp3 lowers a.mp3's count and raises b.mp3's;
    // added again at a.mp3 it changes nothing, so counts never double.
    const auto [found, isNew] = pathOfSong_.try_emplace(song, path);
    if (!isNew) {
        if (found->second == path)
            return;
        forgetPath(found->second);
        found->second = path;
    }
    ++songsAt_[path];
}

void KnownPaths::forgetPath(const QString &path)
{
    // Only called for a path some tracked song holds, so the count is at least 1 here; at zero the
    // entry goes, and contains answers false.
    if (--songsAt_[path] == 0)
        songsAt_.remove(path);
}

void KnownPaths::take(const store::ChangeSet &changes)
{
    if (changes.storeReplaced) {
        readAll();
        return;
    }
    for (const store::ObjectId &id : changes.deleted) {
        if (const auto found = pathOfSong_.find(id); found != pathOfSong_.end()) {
            forgetPath(found->second);
            pathOfSong_.erase(found);
        }
    }
    for (const store::ObjectId &id : changes.inserted) {
        // Songs already tracked, such as ones a scan noted through add, are not read again.
        if (id.entityIndex() == songEntity_ && !pathOfSong_.contains(id))
            readPath(id);
    }
    // An updated song may have moved to another file.
    for (const store::ObjectId &id : changes.updated) {
        if (id.entityIndex() == songEntity_)
            readPath(id);
    }
}

void KnownPaths::readPath(const store::ObjectId &song)
{
    // When the object cannot be fetched or is not a Song, nothing is noted, and an updated song
    // keeps its old path.
    if (const auto *object = dynamic_cast<const Song *>(context_.existingObjectWithId(song)))
        add(song, object->songPath());
}
