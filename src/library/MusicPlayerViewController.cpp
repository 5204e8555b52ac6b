#include "library/MusicPlayerViewController.h"

#include "library/MusicMetadata.h"
#include "library/MusicPlayerView.h"
#include "library/NowPlayingPublisher.h"
#include "library/PlayerOptionsSheet.h"
#include "library/PlayerQueue.h"
#include "library/PlayerSongReader.h"
#include "library/model/Song.h"

#include "common/SettingsKeys.h"
#include "foundation/KeyedArchive.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "media/QtAudioPlayer.h"
#include "store/ManagedObjectContext.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Event.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

#include <QPointer>
#include <QTimer>

struct MusicPlayerViewController::State {
    media::AudioPlayerFactory factory;
    PlayerQueue queue;
    store::ManagedObjectContext *context = nullptr;
    int changeListener = -1;
    std::unique_ptr<media::AudioPlayer> audioPlayer;
    std::unique_ptr<MusicMetadata> song;
    PlayerSong playing;
    // The file of the single-file mode; empty while a queue entry plays.
    QString path;
    bool repeatOne = false;
    bool shuffleAll = false;
    std::unique_ptr<QTimer> timer;
    NowPlayingPublisher publisher;
    QPointer<MusicPlayerView> view;
    // Entries that failed to open since the last song that played; stops the skipping when the
    // whole queue is unplayable.
    int failedInARow = 0;
    // The queue's last song ended and nothing plays: a tap on that song starts it again.
    bool queueEnded = false;
    double volume = 1.0;
    PlayerOptionsSheet options;
    TagEditorFactory tagEditorFactory;
};

MusicPlayerViewController::MusicPlayerViewController(QObject *parent)
    : MusicPlayerViewController(&media::QtAudioPlayer::create, parent)
{
}

MusicPlayerViewController::MusicPlayerViewController(media::AudioPlayerFactory factory, QObject *parent)
    : ui::ViewController(parent)
    , d_(std::make_unique<State>())
{
    d_->factory = std::move(factory);
}

MusicPlayerViewController::~MusicPlayerViewController()
{
    if (d_->context && d_->changeListener >= 0)
        d_->context->removeChangeListener(d_->changeListener);
    d_->timer.reset();
    d_->audioPlayer.reset();
}

// ---- The hand-off ----

void MusicPlayerViewController::initWithArray(const QStringList &paths, const std::vector<Song *> &songs, int index)
{
    const int count = std::min(static_cast<int>(paths.size()), static_cast<int>(songs.size()));
    if (index < 0 || index >= count)
        return;
    if (!d_->playing.isEmpty() && d_->path.isEmpty() && d_->playing.path == paths.at(index)
        && !(d_->queueEnded && !isPlaying()))
        return; // the song already playing: queue, position and playback stay
    if (d_->audioPlayer)
        d_->audioPlayer->pause();

    std::vector<PlayerQueue::Entry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    store::ManagedObjectContext *context = nullptr;
    for (int i = 0; i < count; ++i) {
        const Song *record = songs[static_cast<std::size_t>(i)];
        entries.push_back({paths.at(i), record ? record->objectId() : store::ObjectId()});
        if (!context && record)
            context = record->managedObjectContext();
    }
    d_->queue.replace(std::move(entries), index);
    d_->path.clear();
    watchContext(context);
    d_->failedInARow = 0;
    playSongWithIndex(index);
}

void MusicPlayerViewController::initWithPath(const QString &path)
{
    if (d_->audioPlayer)
        d_->audioPlayer->pause();
    d_->path = path;
    d_->failedInARow = 0;
    startSong(path, store::ObjectId());
}

void MusicPlayerViewController::watchContext(store::ManagedObjectContext *context)
{
    if (context == d_->context)
        return;
    if (d_->context && d_->changeListener >= 0)
        d_->context->removeChangeListener(d_->changeListener);
    d_->context = context;
    d_->changeListener = -1;
    if (context) {
        d_->changeListener = context->addChangeListener(
            [this](const store::ChangeSet &changes) { recordsChanged(changes); });
    }
}

// A tag save records the playing song anew and the file list can delete it: the player shows what
// the library now holds for the file, without restarting the song.
void MusicPlayerViewController::recordsChanged(const store::ChangeSet &changes)
{
    if (d_->playing.isEmpty())
        return;
    const store::ObjectId id = d_->playing.recordId;
    const auto touches = [&id](const std::vector<store::ObjectId> &ids) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    const bool affected = id.isNull() ? !changes.inserted.empty() : touches(changes.deleted) || touches(changes.updated);
    if (!affected)
        return;
    d_->playing = PlayerSongReader::read(d_->context, d_->playing.path, id);
    refreshScreen();
    emit songChanged();
}

// ---- Song start ----

void MusicPlayerViewController::playSongWithIndex(int index)
{
    if (index < 0 || index >= d_->queue.count())
        return;
    d_->queue.setCurrent(index);
    d_->path.clear();
    const PlayerQueue::Entry &entry = d_->queue.at(index);
    startSong(entry.path, entry.recordId);
}

void MusicPlayerViewController::startSong(const QString &path, const store::ObjectId &recordId)
{
    const QUrl url = QUrl::fromLocalFile(path);
    d_->timer.reset();
    d_->queueEnded = false;
    // The previous player may be the one whose signal brought us here: it goes once that is over.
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
        if (d_->view)
            d_->view->setDuration(seconds);
        d_->publisher.publishDuration(seconds);
    });
    player->setVolume(d_->volume);
    d_->song = std::make_unique<MusicMetadata>(url);
    d_->playing = PlayerSongReader::read(d_->context, path, recordId);

    player->prepareToPlay();
    player->play();
    setPlayImage(true);
    if (d_->view)
        d_->view->setDuration(player->duration());
    refreshScreen();
    updateLockScreen();
    emit songChanged();
    emit playingChanged(true);
}

// The screen follows the song whether it shows or not; the side menu's tint colour too.
void MusicPlayerViewController::refreshScreen()
{
    setTitle(QStringLiteral("%1 - %2").arg(d_->playing.title, d_->playing.artist));
    if (!d_->playing.albumColors.isEmpty())
        d_->publisher.storeColor(d_->playing.albumColors.first());
    if (!d_->view)
        return;
    d_->view->updateView(d_->playing);
    d_->view->updateColors(d_->playing);
    d_->view->updateButtons(d_->playing);
}

// ---- Next, previous, end ----

void MusicPlayerViewController::forward()
{
    step(true);
}

void MusicPlayerViewController::backward()
{
    step(false);
}

void MusicPlayerViewController::step(bool ahead)
{
    if (d_->queue.isEmpty())
        return;
    if (!d_->repeatOne)
        d_->queue.setCurrent(ahead ? d_->queue.nextIndex() : d_->queue.previousIndex());
    if (d_->audioPlayer && d_->audioPlayer->isPlaying())
        d_->audioPlayer->pause();
    playSongWithIndex(d_->queue.current());
    applyAppearance();
}

void MusicPlayerViewController::audioPlayerDidFinishPlaying(media::AudioPlayer *player, bool successfully)
{
    if (player != d_->audioPlayer.get() || !successfully)
        return;
    d_->timer.reset();
    d_->failedInARow = 0;
    if (d_->repeatOne) {
        if (d_->path.isEmpty())
            playSongWithIndex(d_->queue.current());
        else
            startSong(d_->path, store::ObjectId());
        return;
    }
    if (!d_->path.isEmpty() || d_->queue.current() == d_->queue.count() - 1) {
        // Nothing more plays; the queue and the position in it stay.
        d_->queueEnded = d_->path.isEmpty();
        setPlayImage(false);
        d_->publisher.publishPlaying(false, player->duration());
        seekTimeUpdate();
        emit playingChanged(false);
        doneButtonWasTouched();
        return;
    }
    forward();
}

// An entry that cannot be opened is passed over for the next one; when no entry of the queue can
// be opened, the player stops.
void MusicPlayerViewController::audioPlayerFailed(media::AudioPlayer *player, const QString &reason)
{
    if (player != d_->audioPlayer.get())
        return;
    foundation::Log::write(QStringLiteral("Cannot play %1: %2").arg(player->url().toLocalFile(), reason));
    d_->timer.reset();
    ++d_->failedInARow;
    const bool queueEntry = d_->path.isEmpty() && !d_->queue.isEmpty();
    if (!queueEntry || d_->failedInARow >= d_->queue.count()) {
        foundation::Log::write(QStringLiteral("Nothing left to play"));
        setPlayImage(false);
        d_->publisher.publishPlaying(false, 0.0);
        emit playingChanged(false);
        return;
    }
    playSongWithIndex(d_->queue.nextIndex());
}

// ---- Play, pause, seek ----

void MusicPlayerViewController::play()
{
    if (!d_->audioPlayer)
        return;
    d_->audioPlayer->play();
    playbackChanged();
}

void MusicPlayerViewController::pause()
{
    if (!d_->audioPlayer)
        return;
    d_->audioPlayer->pause();
    playbackChanged();
}

void MusicPlayerViewController::playPause()
{
    if (!d_->audioPlayer)
        return;
    if (d_->audioPlayer->isPlaying()) {
        d_->audioPlayer->pause();
    } else {
        d_->audioPlayer->prepareToPlay();
        d_->audioPlayer->play();
    }
    playbackChanged();
}

void MusicPlayerViewController::playbackChanged()
{
    const bool playing = d_->audioPlayer->isPlaying();
    setPlayImage(playing);
    d_->publisher.publishPlaying(playing, d_->audioPlayer->currentTime());
    emit playingChanged(playing);
}

ui::ViewController *MusicPlayerViewController::playerScreen()
{
    return this;
}

bool MusicPlayerViewController::isPlaying() const
{
    return d_->audioPlayer && d_->audioPlayer->isPlaying();
}

void MusicPlayerViewController::seekTimeValueChange(double seconds)
{
    media::AudioPlayer *player = d_->audioPlayer.get();
    if (!player)
        return;
    player->stop();
    player->setCurrentTime(seconds);
    player->prepareToPlay();
    player->play();
    setPlayImage(true);
    d_->publisher.publishPlaying(true, seconds);
    d_->publisher.publishSeek(seconds);
    seekTimeUpdate();
    emit playingChanged(true);
}

void MusicPlayerViewController::seekTimeUpdate()
{
    if (d_->view && d_->audioPlayer)
        d_->view->showTime(d_->audioPlayer->duration(), d_->audioPlayer->currentTime());
}

void MusicPlayerViewController::updateLockScreen()
{
    // One tick at any time: the previous timer goes with the previous song.
    d_->timer = std::make_unique<QTimer>(this);
    d_->timer->setObjectName(QStringLiteral("seekTimeUpdate"));
    d_->timer->setInterval(1000);
    connect(d_->timer.get(), &QTimer::timeout, this, &MusicPlayerViewController::seekTimeUpdate);
    d_->timer->start();
    if (d_->audioPlayer) {
        d_->publisher.publishSong(d_->playing, d_->audioPlayer->duration(), d_->audioPlayer->currentTime(),
                                  d_->audioPlayer->isPlaying());
    }
}

void MusicPlayerViewController::setPlayImage(bool playing)
{
    if (d_->view)
        d_->view->setPlayImage(playing);
}

// ---- Modes ----

void MusicPlayerViewController::setRepeats()
{
    d_->repeatOne = !d_->repeatOne;
    if (d_->view)
        d_->view->setRepeatTitle(d_->repeatOne);
}

void MusicPlayerViewController::setShuffle()
{
    d_->shuffleAll = !d_->shuffleAll;
    if (d_->shuffleAll)
        d_->queue.shuffle();
    if (d_->view)
        d_->view->setShuffleTitle(d_->shuffleAll);
}

// ---- Screen ----

void MusicPlayerViewController::doneButtonWasTouched()
{
    if (presentingViewController())
        dismissViewController(true);
    else if (ui::NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void MusicPlayerViewController::actionSheet()
{
    if (!d_->view || d_->playing.isEmpty())
        return;
    d_->options.show(d_->view, d_->playing.title, {[this] { return editTags(); }, d_->playing.path});
}

// A fresh editor each time, over the player, for the record the library holds now.
bool MusicPlayerViewController::editTags()
{
    if (!d_->tagEditorFactory || !d_->context)
        return false;
    const PlayerSong current = PlayerSongReader::read(d_->context, d_->playing.path, d_->playing.recordId);
    auto *record = current.recordId.isNull() ? nullptr : dynamic_cast<Song *>(d_->context->existingObjectWithId(current.recordId));
    if (!record)
        return false;
    std::unique_ptr<ui::ViewController> editor = d_->tagEditorFactory(*record);
    if (!editor)
        return false;
    presentViewController(std::move(editor), true, [] {});
    return true;
}

void MusicPlayerViewController::setTagEditorFactory(TagEditorFactory factory)
{
    d_->tagEditorFactory = std::move(factory);
}

void MusicPlayerViewController::applyAppearance()
{
    if (isPlaying()) {
        if (ui::NavigationController *navigation = navigationController()) {
            if (const auto color = storedColor())
                navigation->navigationBar()->setBarTintColor(*color);
        }
    }
    if (ui::Application *application = ui::Application::shared())
        application->beginReceivingRemoteControlEvents();
    becomeFirstResponder();
}

// The colour written to `myColor` for the playing song: the settings file is written in the
// background, so the file may still hold the previous album's.
std::optional<QColor> MusicPlayerViewController::storedColor() const
{
    if (!d_->playing.albumColors.isEmpty())
        return d_->playing.albumColors.first();
    const foundation::Settings &settings = foundation::Settings::standard();
    if (!settings.contains(settingsKeys::myColor.name))
        return std::nullopt;
    return foundation::KeyedArchive::unarchiveColor(settings.value(settingsKeys::myColor));
}

void MusicPlayerViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    applyAppearance();
    if (d_->view)
        d_->view->setFocus();
}

void MusicPlayerViewController::loadView()
{
    auto *screen = new MusicPlayerView(*this);
    d_->view = screen;
    setView(screen);
}

double MusicPlayerViewController::volume() const
{
    return d_->volume;
}

void MusicPlayerViewController::setVolume(double volume)
{
    volume = std::clamp(volume, 0.0, 1.0);
    if (qFuzzyCompare(volume + 1.0, d_->volume + 1.0))
        return;
    d_->volume = volume;
    if (d_->audioPlayer)
        d_->audioPlayer->setVolume(volume);
    if (d_->view)
        d_->view->setVolume(volume);
    emit volumeChanged(volume);
}

void MusicPlayerViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    if (ui::Application *application = ui::Application::shared())
        application->beginReceivingRemoteControlEvents();
    if (d_->song)
        setTitle(QStringLiteral("%1 - %2").arg(d_->song->getTitle(), d_->song->getArtist()));
    addBackButton();
    d_->view->setVolume(d_->volume);
    connect(d_->view, &MusicPlayerView::volumeChanged, this, &MusicPlayerViewController::setVolume);
    d_->view->setRepeatTitle(d_->repeatOne);
    d_->view->setShuffleTitle(d_->shuffleAll);
    d_->view->setPlayImage(isPlaying());
    // The first build shows the song as a song start would, in its album's colours, keeping only
    // its own bar title until the next song.
    if (!d_->playing.isEmpty()) {
        d_->view->updateView(d_->playing);
        d_->view->updateColors(d_->playing);
        d_->view->updateTints(d_->playing);
    }
    if (d_->audioPlayer) {
        d_->view->setDuration(d_->audioPlayer->duration());
        seekTimeUpdate();
    }
}

// Shown only where a navigation controller pushes the player: a tap goes back to the screen below.
void MusicPlayerViewController::addBackButton()
{
    auto *back = new ui::Button(ui::Button::Type::Custom);
    back->setBackgroundImage(ui::Image::named(QStringLiteral("backButton.png")));
    back->setFixedSize(34, 26);
    back->setAccessibleName(tr("Back"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (ui::NavigationController *navigation = navigationController())
            navigation->popViewController(true);
    });
    navigationItem()->setLeftBarButtonItem(new ui::BarButtonItem(back, this));
    navigationItem()->setHidesBackButton(true);
}

MusicPlayerView *MusicPlayerViewController::playerView() const
{
    return d_->view;
}

// ---- Remote controls ----

bool MusicPlayerViewController::canBecomeFirstResponder() const
{
    return true;
}

bool MusicPlayerViewController::remoteControlReceived(const ui::Event &event)
{
    if (event.type != ui::Event::Type::RemoteControl)
        return false;
    switch (event.subtype) {
    case ui::Event::Subtype::RemoteControlPlay:
        play();
        return true;
    case ui::Event::Subtype::RemoteControlPause:
        pause();
        return true;
    case ui::Event::Subtype::RemoteControlTogglePlayPause:
        playPause();
        return true;
    case ui::Event::Subtype::RemoteControlNextTrack:
        forward();
        return true;
    case ui::Event::Subtype::RemoteControlPreviousTrack:
        backward();
        return true;
    default:
        return false;
    }
}

// ---- Readers ----

media::AudioPlayer *MusicPlayerViewController::audioPlayer() const
{
    return d_->audioPlayer.get();
}

const MusicMetadata *MusicPlayerViewController::song() const
{
    return d_->song.get();
}

const PlayerSong &MusicPlayerViewController::playingSong() const
{
    return d_->playing;
}

QStringList MusicPlayerViewController::arrayOfSongs() const
{
    return d_->queue.paths();
}

int MusicPlayerViewController::currentSong() const
{
    return d_->queue.current();
}

bool MusicPlayerViewController::repeatOne() const
{
    return d_->repeatOne;
}

bool MusicPlayerViewController::shuffleAll() const
{
    return d_->shuffleAll;
}

void MusicPlayerViewController::setAudioPlayerFactory(media::AudioPlayerFactory factory)
{
    d_->factory = std::move(factory);
}

void MusicPlayerViewController::setNowPlayingService(media::NowPlayingService *service)
{
    d_->publisher.setService(service);
}

NowPlayingPublisher &MusicPlayerViewController::publisher() const
{
    return d_->publisher;
}

PlayerQueue &MusicPlayerViewController::queue() const
{
    return d_->queue;
}
