#include "library/PlaybackController.h"

#include "library/MusicMetadata.h"
#include "library/NowPlayingPublisher.h"
#include "library/PlayerSongReader.h"
#include "library/lists/PlayQueue.h"
#include "library/model/Song.h"

#include "common/SettingsKeys.h"
#include "foundation/KeyedArchive.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "media/QtAudioPlayer.h"
#include "store/ManagedObjectContext.h"

#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <unordered_map>

struct PlaybackController::State {
    explicit State(foundation::Settings &store) : settings(store), publisher(store) {}

    foundation::Settings &settings;
    media::AudioPlayerFactory factory;
    PlayerQueue queue;
    // The records' context, which a list may let go before the player: used only while it lives.
    store::ManagedObjectContext *context = nullptr;
    std::weak_ptr<const void> contextLifetime;
    int changeListener = -1;
    std::unique_ptr<media::AudioPlayer> audioPlayer;
    std::unique_ptr<MusicMetadata> song;
    PlayerSong playing;
    PlayerSong fileTags;
    // The file of the single-file mode; empty while a queue entry plays.
    QString path;
    bool repeatOne = false;
    bool shuffleAll = false;
    std::unique_ptr<QTimer> timer;
    NowPlayingPublisher publisher;
    // Entries that failed to open since the last song that sounded; stops the skipping when the
    // whole queue is unplayable.
    int failedInARow = 0;
    // How the current entry was reached: an entry that cannot be opened is passed over the same way.
    Move move = Move::Onward;
    // The queue's entry that sounded last since the hand-off, and its file (the entries may have
    // moved since): a queue that ends on an entry that cannot be opened rests on it.
    int lastSounded = -1;
    QString lastSoundedPath;
    // The current entry's file player could not open its file.
    bool failed = false;
    // The queue's last song ended, or the song was stopped, and nothing plays: a tap on that song
    // starts it again.
    bool queueEnded = false;
    bool stopped = false;
    // A song without a record is published once its file's tags are in.
    bool published = false;
    double volume = 1.0;
    FileReader fileReader = &PlayerSongReader::fromFile;
    // One worker: a file's tags are read once per song start, never on the main thread.
    QThreadPool tagReads;
    int songGeneration = 0;
    // One worker reads the files of a list's queue; a later hand-off supersedes its answer.
    QThreadPool queueReads;
    int queueGeneration = 0;

    store::ManagedObjectContext *liveContext()
    {
        if (context && contextLifetime.expired()) {
            context = nullptr;
            changeListener = -1;
        }
        return context;
    }
};

namespace {

// The files of the songs `ids`, in that order, read by a context of the calling thread's own with
// the request of the list that queued them. An id the request no longer finds gets no file.
std::vector<QString> readFiles(const std::shared_ptr<store::PersistentStoreCoordinator> &coordinator,
                               const store::FetchRequest &request, const std::vector<store::ObjectId> &ids)
{
    std::vector<QString> files(ids.size());
    store::ManagedObjectContext context(coordinator, store::ManagedObjectContext::ConcurrencyType::PrivateQueue);
    const auto found = context.executeFetchRequest(request);
    if (!found)
        return files;
    std::unordered_map<store::ObjectId, QString> fileOf;
    fileOf.reserve(found->size());
    for (store::ManagedObject *object : *found) {
        if (const auto *song = dynamic_cast<const Song *>(object))
            fileOf.emplace(song->objectId(), song->songPath());
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (const auto file = fileOf.find(ids[i]); file != fileOf.end())
            files[i] = std::move(file->second);
    }
    return files;
}

} // namespace

PlaybackController::PlaybackController(foundation::Settings &settings, QObject *parent)
    : PlaybackController(settings, &media::QtAudioPlayer::create, parent)
{
}

PlaybackController::PlaybackController(foundation::Settings &settings, media::AudioPlayerFactory factory,
                                       QObject *parent)
    : QObject(parent)
    , d_(std::make_unique<State>(settings))
{
    d_->factory = std::move(factory);
    d_->tagReads.setMaxThreadCount(1);
    d_->queueReads.setMaxThreadCount(1);
}

PlaybackController::~PlaybackController()
{
    if (d_->liveContext() && d_->changeListener >= 0)
        d_->context->removeChangeListener(d_->changeListener);
    d_->timer.reset();
    d_->audioPlayer.reset();
    d_->tagReads.waitForDone();
    d_->queueReads.waitForDone();
}

// ---- The hand-off ----

void PlaybackController::initWithArray(const QStringList &paths, const std::vector<Song *> &songs, int index)
{
    const int count = std::min(static_cast<int>(paths.size()), static_cast<int>(songs.size()));
    std::vector<PlayerQueue::Entry> entries;
    entries.reserve(static_cast<std::size_t>(std::max(count, 0)));
    store::ManagedObjectContext *context = nullptr;
    for (int i = 0; i < count; ++i) {
        const Song *record = songs[static_cast<std::size_t>(i)];
        entries.push_back({paths.at(i), record ? record->objectId() : store::ObjectId()});
        if (!context && record)
            context = record->managedObjectContext();
    }
    initWithEntries(std::move(entries), index, context);
}

void PlaybackController::initWithEntries(std::vector<PlayerQueue::Entry> entries, int index,
                                         store::ManagedObjectContext *context)
{
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return;
    const bool resting = (d_->queueEnded || d_->stopped) && !isPlaying();
    if (!d_->playing.isEmpty() && d_->path.isEmpty() && d_->playing.path == entries[std::size_t(index)].path
        && !resting)
        return; // the song already playing: queue, position and playback stay
    if (d_->audioPlayer)
        d_->audioPlayer->pause();
    letGo(std::make_shared<std::vector<PlayerQueue::Entry>>(d_->queue.replace(std::move(entries), index)));
    ++d_->queueGeneration;
    d_->path.clear();
    watchContext(context);
    d_->failedInARow = 0;
    d_->move = Move::Onward;
    d_->lastSounded = -1;
    d_->lastSoundedPath.clear();
    playSongWithIndex(index);
}

void PlaybackController::initWithQueue(const PlayQueue &queue)
{
    if (queue.index < 0 || queue.index >= static_cast<int>(queue.ids.size()))
        return;
    std::vector<PlayerQueue::Entry> entries;
    entries.reserve(queue.ids.size());
    for (const store::ObjectId &id : queue.ids)
        entries.push_back({QString(), id});
    entries[static_cast<std::size_t>(queue.index)].path = queue.path;
    const int generation = d_->queueGeneration;
    initWithEntries(std::move(entries), queue.index, queue.context);
    if (d_->queueGeneration != generation)
        readQueuePaths(queue);
}

// A list of a hundred thousand songs takes a while to read: its files are read by a context of the
// worker's own, with the list's request, put in the queue's order there and taken over into the
// queue on the main thread.
void PlaybackController::readQueuePaths(const PlayQueue &queue)
{
    if (!queue.context || !queue.request)
        return;
    const int generation = d_->queueGeneration;
    const QPointer<PlaybackController> self(this);
    d_->queueReads.start([self, generation, coordinator = queue.context->sharedPersistentStoreCoordinator(),
                          request = *queue.request, ids = queue.ids] {
        auto files = std::make_shared<std::vector<QString>>(readFiles(coordinator, request, ids));
        auto queued = std::make_shared<std::vector<store::ObjectId>>(ids);
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, queued, files = std::move(files)]() mutable {
                if (self)
                    self->queuePathsRead(generation, *queued, std::move(files));
            },
            Qt::QueuedConnection);
    });
}

void PlaybackController::queuePathsRead(int generation, const std::vector<store::ObjectId> &ids,
                                        std::shared_ptr<std::vector<QString>> paths)
{
    if (generation == d_->queueGeneration) // else another queue was handed over since, or its records went
        d_->queue.fillPaths(ids, std::move(*paths));
    letGo(std::move(paths));
}

// Freeing a hundred thousand files takes the main thread milliseconds: the worker does it.
void PlaybackController::letGo(std::shared_ptr<void> bulk)
{
    d_->queueReads.start([bulk = std::move(bulk)]() mutable { bulk.reset(); });
}

void PlaybackController::initWithPath(const QString &path)
{
    if (d_->audioPlayer)
        d_->audioPlayer->pause();
    d_->path = path;
    d_->failedInARow = 0;
    d_->move = Move::Onward;
    startSong(path, store::ObjectId());
}

void PlaybackController::watchContext(store::ManagedObjectContext *context)
{
    if (context && context == d_->liveContext())
        return;
    if (d_->liveContext() && d_->changeListener >= 0)
        d_->context->removeChangeListener(d_->changeListener);
    d_->context = context;
    d_->contextLifetime = context ? context->lifetime() : std::weak_ptr<const void>();
    d_->changeListener = -1;
    if (context) {
        d_->changeListener = context->addChangeListener(
            [this](const store::ChangeSet &changes) { recordsChanged(changes); });
    }
}

// A tag save records the playing song anew and the file list can delete it: the player shows what
// the library now holds for the file, without restarting the song.
void PlaybackController::recordsChanged(const store::ChangeSet &changes)
{
    if (changes.storeReplaced) {
        recordsReplaced();
        return;
    }
    if (d_->playing.isEmpty())
        return;
    const store::ObjectId id = d_->playing.recordId;
    const auto touches = [&id](const std::vector<store::ObjectId> &ids) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    const bool affected = id.isNull() ? !changes.inserted.empty() : touches(changes.deleted) || touches(changes.updated);
    if (!affected)
        return;
    if (const auto record = PlayerSongReader::fromLibrary(d_->liveContext(), d_->playing.path, id))
        d_->playing = *record;
    else if (!d_->fileTags.isEmpty())
        d_->playing = d_->fileTags;
    else if (!id.isNull())
        d_->playing = PlayerSongReader::untagged(d_->playing.path); // its tags are on their way
    else
        return;
    emit songChanged();
}

// A damaged store was set aside and emptied in place: the queue's record ids name nothing now, and
// another song once the library fills again. The files are what they were: the playing song plays
// on as a file without a record (what its own tags hold), the entries keep their files, and those
// queued by their record alone, whose files were not read yet, can no longer be found and leave.
void PlaybackController::recordsReplaced()
{
    ++d_->queueGeneration; // a read of the queue's files under way may answer from either store
    d_->queue.forgetRecords();
    if (d_->playing.isEmpty() || d_->playing.recordId.isNull())
        return;
    const bool tagsIn = d_->fileTags.path == d_->playing.path;
    d_->playing = tagsIn ? d_->fileTags : PlayerSongReader::untagged(d_->playing.path);
    emit songChanged();
}

// ---- Song start ----

void PlaybackController::playSongWithIndex(int index)
{
    if (index < 0 || index >= d_->queue.count())
        return;
    d_->queue.setCurrent(index);
    d_->path.clear();
    store::ManagedObjectContext *context = d_->liveContext();
    if (d_->queue.at(index).path.isEmpty() && context) {
        // Queued by its record alone and started before the queue's files were read.
        if (auto *song = dynamic_cast<Song *>(context->existingObjectWithId(d_->queue.at(index).recordId)))
            d_->queue.setPath(index, song->songPath());
    }
    const PlayerQueue::Entry &entry = d_->queue.at(index);
    startSong(entry.path, entry.recordId);
}

void PlaybackController::startSong(const QString &path, const store::ObjectId &recordId)
{
    openSong(path, recordId);
    d_->audioPlayer->play();
    emit songChanged();
    updateLockScreen();
    emit playingChanged(true);
}

// A song start but for the playing: the file player, the song's record, its tags and colour.
void PlaybackController::openSong(const QString &path, const store::ObjectId &recordId)
{
    const QUrl url = QUrl::fromLocalFile(path);
    d_->timer.reset();
    d_->queueEnded = false;
    d_->stopped = false;
    d_->failed = false;
    replacePlayer(url);
    d_->song = std::make_unique<MusicMetadata>(url);
    const auto record = PlayerSongReader::fromLibrary(d_->liveContext(), path, recordId);
    d_->playing = record ? *record : PlayerSongReader::untagged(path);
    d_->published = false;
    readFileTags(path);

    d_->audioPlayer->prepareToPlay();
    if (!d_->playing.albumColors.isEmpty())
        d_->publisher.storeColor(d_->playing.albumColors.first());
}

void PlaybackController::replacePlayer(const QUrl &url)
{
    // The previous player may be the one whose signal brought us here: it goes once that is over,
    // and hears nothing more from us meanwhile.
    if (d_->audioPlayer) {
        d_->audioPlayer->disconnect(this);
        d_->audioPlayer.release()->deleteLater();
    }
    d_->audioPlayer = d_->factory(url);
    media::AudioPlayer *player = d_->audioPlayer.get();
    connect(player, &media::AudioPlayer::didFinishPlaying, this,
            [this, player](bool successfully) { audioPlayerDidFinishPlaying(player, successfully); });
    connect(player, &media::AudioPlayer::failed, this,
            [this, player](const QString &reason) { audioPlayerFailed(player, reason); });
    connect(player, &media::AudioPlayer::durationChanged, this, [this](double seconds) {
        d_->publisher.publishDuration(seconds);
        emit durationChanged(seconds);
    });
    connect(player, &media::AudioPlayer::positionChanged, this, [this](double seconds) {
        if (seconds > 0.0)
            sounded();
        emit positionChanged(seconds);
    });
    player->setVolume(d_->volume);
}

// The song sounds: the entries that failed before it are behind us.
void PlaybackController::sounded()
{
    d_->failedInARow = 0;
    if (!d_->path.isEmpty())
        return;
    d_->lastSounded = d_->queue.current();
    d_->lastSoundedPath = d_->queue.at(d_->lastSounded).path;
}

int PlaybackController::lastSoundedEntry() const
{
    if (d_->lastSoundedPath.isEmpty())
        return -1;
    if (d_->lastSounded < d_->queue.count() && d_->queue.at(d_->lastSounded).path == d_->lastSoundedPath)
        return d_->lastSounded;
    return static_cast<int>(d_->queue.paths().indexOf(d_->lastSoundedPath)); // shuffled since
}

// The file's own tags, read once and off the main thread: what a song without a record shows, and
// the title the screen's first build gives.
void PlaybackController::readFileTags(const QString &path)
{
    const int generation = ++d_->songGeneration;
    const QPointer<PlaybackController> self(this);
    d_->tagReads.start([self, generation, path, reader = d_->fileReader] {
        const PlayerSong tags = reader(path);
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, tags] {
                if (self)
                    self->fileTagsRead(generation, tags);
            },
            Qt::QueuedConnection);
    });
}

void PlaybackController::fileTagsRead(int generation, const PlayerSong &tags)
{
    if (generation != d_->songGeneration)
        return; // a later song has started
    d_->fileTags = tags;
    if (!d_->playing.recordId.isNull())
        return;
    d_->playing = tags;
    emit songChanged();
    if (!d_->published && d_->audioPlayer) {
        d_->published = true;
        d_->publisher.publishSong(d_->playing, d_->audioPlayer->duration(), d_->audioPlayer->currentTime(),
                                  d_->audioPlayer->isPlaying());
        if (d_->stopped)
            d_->publisher.publishStopped(); // a song the queue rests on
    }
}

// ---- Next, previous, end ----

void PlaybackController::forward()
{
    step(Move::Next);
}

void PlaybackController::backward()
{
    step(Move::Previous);
}

void PlaybackController::step(Move move)
{
    if (d_->queue.isEmpty())
        return;
    d_->move = move;
    if (!d_->repeatOne)
        d_->queue.setCurrent(move == Move::Previous ? d_->queue.previousIndex() : d_->queue.nextIndex());
    if (d_->audioPlayer && d_->audioPlayer->isPlaying())
        d_->audioPlayer->pause();
    playSongWithIndex(d_->queue.current());
    emit stepped();
}

// The current song again, from its start.
void PlaybackController::restart()
{
    if (d_->path.isEmpty())
        playSongWithIndex(d_->queue.current());
    else
        startSong(d_->path, store::ObjectId());
}

// Play after the current entry could not be opened: its file may be back. A new attempt, which
// goes on from there as a hand-off of that entry would.
void PlaybackController::retry()
{
    d_->failedInARow = 0;
    d_->move = Move::Onward;
    restart();
}

void PlaybackController::audioPlayerDidFinishPlaying(media::AudioPlayer *player, bool successfully)
{
    if (player != d_->audioPlayer.get() || !successfully)
        return;
    d_->timer.reset();
    sounded();
    if (d_->repeatOne) {
        restart();
        return;
    }
    if (!d_->path.isEmpty() || d_->queue.current() == d_->queue.count() - 1) {
        finishQueue();
        return;
    }
    step(Move::Onward);
}

// Nothing more plays; the queue and the place in it stay, and the song is back at its start, as
// after Stop: Play starts it again from there.
void PlaybackController::finishQueue()
{
    d_->queueEnded = d_->path.isEmpty();
    rest();
    emit queueFinished();
}

// The queue ran out on an entry that cannot be opened: it rests on the song that sounded last, as
// after that song's own end (Play starts it from its start), and where none did there is nothing
// to play.
void PlaybackController::endOnUnplayable()
{
    const int restOn = lastSoundedEntry();
    if (restOn < 0) {
        foundation::Log::write(QStringLiteral("Nothing left to play"));
        finishQueue();
        return;
    }
    d_->queue.setCurrent(restOn);
    const PlayerQueue::Entry entry = d_->queue.at(restOn);
    openSong(entry.path, entry.recordId);
    emit songChanged();
    updateLockScreen();
    finishQueue();
}

void PlaybackController::rest()
{
    d_->timer.reset();
    if (d_->audioPlayer && !d_->failed)
        rewind();
    reportStopped();
}

void PlaybackController::rewind()
{
    d_->audioPlayer->stop();
    d_->audioPlayer->setCurrentTime(0.0);
}

void PlaybackController::reportStopped()
{
    d_->stopped = true;
    d_->publisher.publishStopped();
    emit playingChanged(false);
    emit tick();
}

// An entry that cannot be opened is passed over in the direction the queue was moving: an entry
// reached by playing on that fails at the queue's end ends the queue as the last song's end does
// (Repeat One goes round instead), while Next and Previous go round as they do by themselves. When
// no entry of the queue can be opened, the player stops.
void PlaybackController::audioPlayerFailed(media::AudioPlayer *player, const QString &reason)
{
    if (player != d_->audioPlayer.get())
        return;
    foundation::Log::write(QStringLiteral("Cannot play %1: %2").arg(player->url().toLocalFile(), reason));
    d_->failed = true;
    if (d_->stopped)
        return; // nothing was meant to play (the song the queue rests on, or after Stop): Play tries it again
    ++d_->failedInARow;
    const bool queueEntry = d_->path.isEmpty() && !d_->queue.isEmpty();
    if (!queueEntry || d_->failedInARow >= d_->queue.count()) {
        foundation::Log::write(QStringLiteral("Nothing left to play"));
        rest();
        return;
    }
    if (d_->move == Move::Onward && !d_->repeatOne && d_->queue.current() == d_->queue.count() - 1) {
        endOnUnplayable();
        return;
    }
    playSongWithIndex(d_->move == Move::Previous ? d_->queue.previousIndex() : d_->queue.nextIndex());
}

// ---- Play, pause, stop, seek ----

void PlaybackController::play()
{
    if (!d_->audioPlayer)
        return;
    if (d_->failed) {
        retry();
        return;
    }
    d_->audioPlayer->play();
    playbackChanged();
}

void PlaybackController::pause()
{
    if (!d_->audioPlayer)
        return;
    d_->audioPlayer->pause();
    playbackChanged();
}

void PlaybackController::playPause()
{
    if (!d_->audioPlayer)
        return;
    if (d_->audioPlayer->isPlaying()) {
        d_->audioPlayer->pause();
    } else if (d_->failed) {
        retry();
        return;
    } else {
        d_->audioPlayer->prepareToPlay();
        d_->audioPlayer->play();
    }
    playbackChanged();
}

void PlaybackController::stop()
{
    if (!d_->audioPlayer)
        return;
    rewind();
    reportStopped();
}

void PlaybackController::playbackChanged()
{
    const bool playing = d_->audioPlayer->isPlaying();
    if (playing && !d_->timer)
        startTick(); // the song had ended, and plays again
    if (playing)
        d_->stopped = false;
    if (!d_->stopped || playing)
        d_->publisher.publishPlaying(playing, d_->audioPlayer->currentTime());
    emit playingChanged(playing);
}

bool PlaybackController::isPlaying() const
{
    return d_->audioPlayer && d_->audioPlayer->isPlaying();
}

void PlaybackController::seek(double seconds)
{
    media::AudioPlayer *player = d_->audioPlayer.get();
    if (!player)
        return;
    if (d_->failed) {
        // Nothing was opened to seek in; the user wants it to play, as with Play.
        retry();
        return;
    }
    player->stop();
    player->setCurrentTime(seconds);
    player->prepareToPlay();
    player->play();
    if (!d_->timer)
        startTick(); // the song had ended, and plays again
    d_->stopped = false;
    d_->publisher.publishPlaying(true, seconds);
    d_->publisher.publishSeek(seconds);
    emit seeked(seconds);
    emit playingChanged(true);
}

void PlaybackController::startTick()
{
    // One tick at any time: the previous timer goes with the previous song.
    d_->timer = std::make_unique<QTimer>(this);
    d_->timer->setObjectName(QStringLiteral("seekTimeUpdate"));
    d_->timer->setInterval(1000);
    connect(d_->timer.get(), &QTimer::timeout, this, &PlaybackController::tick);
    d_->timer->start();
}

void PlaybackController::updateLockScreen()
{
    startTick();
    // A song without a record is published when its tags are in.
    if (d_->audioPlayer && !d_->playing.recordId.isNull()) {
        d_->published = true;
        d_->publisher.publishSong(d_->playing, d_->audioPlayer->duration(), d_->audioPlayer->currentTime(),
                                  d_->audioPlayer->isPlaying());
    }
}

// ---- Modes ----

void PlaybackController::toggleRepeat()
{
    d_->repeatOne = !d_->repeatOne;
    emit repeatChanged(d_->repeatOne);
}

void PlaybackController::toggleShuffle()
{
    d_->shuffleAll = !d_->shuffleAll;
    if (d_->shuffleAll)
        d_->queue.shuffle();
    emit shuffleChanged(d_->shuffleAll);
}

bool PlaybackController::repeatOne() const
{
    return d_->repeatOne;
}

bool PlaybackController::shuffleAll() const
{
    return d_->shuffleAll;
}

// ---- Volume ----

double PlaybackController::volume() const
{
    return d_->volume;
}

void PlaybackController::setVolume(double volume)
{
    volume = std::clamp(volume, 0.0, 1.0);
    if (qFuzzyCompare(volume + 1.0, d_->volume + 1.0))
        return;
    d_->volume = volume;
    if (d_->audioPlayer)
        d_->audioPlayer->setVolume(volume);
    emit volumeChanged(volume);
}

// ---- Readers ----

media::AudioPlayer *PlaybackController::audioPlayer() const
{
    return d_->audioPlayer.get();
}

const MusicMetadata *PlaybackController::song() const
{
    return d_->song.get();
}

const PlayerSong &PlaybackController::playingSong() const
{
    return d_->playing;
}

const PlayerSong &PlaybackController::fileTags() const
{
    return d_->fileTags;
}

std::optional<QColor> PlaybackController::storedColor() const
{
    if (!d_->playing.albumColors.isEmpty())
        return d_->playing.albumColors.first();
    const foundation::Settings &settings = d_->settings;
    if (!settings.contains(settingsKeys::myColor.name))
        return std::nullopt;
    return foundation::KeyedArchive::unarchiveColor(settings.value(settingsKeys::myColor));
}

double PlaybackController::duration() const
{
    return d_->audioPlayer ? d_->audioPlayer->duration() : 0.0;
}

double PlaybackController::currentTime() const
{
    return d_->audioPlayer ? d_->audioPlayer->currentTime() : 0.0;
}

QStringList PlaybackController::arrayOfSongs() const
{
    return d_->queue.paths();
}

int PlaybackController::currentSong() const
{
    return d_->queue.current();
}

bool PlaybackController::isSingleFile() const
{
    return !d_->path.isEmpty();
}

store::ManagedObjectContext *PlaybackController::context() const
{
    return d_->liveContext();
}

void PlaybackController::setAudioPlayerFactory(media::AudioPlayerFactory factory)
{
    d_->factory = std::move(factory);
}

void PlaybackController::setNowPlayingService(media::NowPlayingService *service)
{
    d_->publisher.setService(service);
}

void PlaybackController::setFileReader(FileReader reader)
{
    d_->fileReader = std::move(reader);
}

PlayerQueue &PlaybackController::queue() const
{
    return d_->queue;
}

NowPlayingPublisher &PlaybackController::publisher() const
{
    return d_->publisher;
}
