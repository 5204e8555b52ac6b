/*
 * Connects a playback controller to the player screen. Each command method forwards to the
 * controller. The controller's signals, wired once in every constructor by follow(), push the
 * song, time, play state, modes and volume into the view, and some are re-emitted. The view is
 * built lazily in loadView() and held by a QPointer, so every view update checks it first.
 * viewDidLoad() then fills the new view from the controller's current state, because earlier
 * signals had no view to reach. The controller is either borrowed or owned through State::own, and
 * State::playback points at whichever is in use.
 */
#include "library/MusicPlayerViewController.h"

#include "library/MusicPlayerView.h"
#include "library/PlaybackController.h"
#include "library/PlayerOptionsSheet.h"
#include "library/PlayerSongReader.h"
#include "library/model/Song.h"

#include "store/ManagedObjectContext.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationBar.h"
#include "ui/KeyboardFocus.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

#include <QFileInfo>
#include <QPointer>

// Private state behind d_. playback always points at the controller in use, either the borrowed
// one or own.get(), so the rest of the code never needs to know which.
struct MusicPlayerViewController::State {
    // Set only when the screen made its own controller.
    std::unique_ptr<PlaybackController> own;
    PlaybackController *playback = nullptr;
    const services::SkinManager *skins = nullptr;
    // A QPointer, so once the view is deleted the many d_->view checks see null instead of a
    // dangling pointer.
    QPointer<MusicPlayerView> view;
    PlayerOptionsSheet options;
    // Empty until setTagEditorFactory() is called; while it is empty, editTags() refuses.
    TagEditorFactory tagEditorFactory;
};

// Borrows the controller by pointer only, so the caller must keep it alive longer than this
// screen.
MusicPlayerViewController::MusicPlayerViewController(PlaybackController &playback,
                                                     const services::SkinManager &skins, QObject *parent)
    : ui::ViewController(parent)
    , d_(std::make_unique<State>())
{
    d_->playback = &playback;
    d_->skins = &skins;
    follow();
}

MusicPlayerViewController::MusicPlayerViewController(foundation::Settings &settings,
                                                     const services::SkinManager &skins, QObject *parent)
    : ui::ViewController(parent)
    , d_(std::make_unique<State>())
{
    // own is filled before playback is taken from it, so the pointer is valid when follow()
    // connects to its signals.
    d_->own = std::make_unique<PlaybackController>(settings);
    d_->playback = d_->own.get();
    d_->skins = &skins;
    follow();
}

MusicPlayerViewController::MusicPlayerViewController(foundation::Settings &settings,
                                                     const services::SkinManager &skins,
                                                     media::AudioPlayerFactory factory, QObject *parent)
    : ui::ViewController(parent)
    , d_(std::make_unique<State>())
{
    // Same as the settings-only constructor, except the owned controller opens files through the
    // given factory.
    d_->own = std::make_unique<PlaybackController>(settings, std::move(factory));
    d_->playback = d_->own.get();
    d_->skins = &skins;
    follow();
}

MusicPlayerViewController::~MusicPlayerViewController() = default;

PlaybackController &MusicPlayerViewController::controller() const
{
    return *d_->playback;
}

// The screen follows the controller whether it shows or not.
void MusicPlayerViewController::follow()
{
    // Every connection uses this as context, so all drop when the screen is destroyed. Each
    // view-bound lambda checks d_->view because signals can arrive before loadView() or after the
    // view is gone.
    PlaybackController *playback = d_->playback;
    connect(playback, &PlaybackController::songChanged, this, &MusicPlayerViewController::showSong);
    connect(playback, &PlaybackController::playingChanged, this, [this](bool playing) {
        setPlayImage(playing);
        emit playingChanged(playing);
    });
    connect(playback, &PlaybackController::durationChanged, this, [this](double seconds) {
        if (d_->view)
            d_->view->setDuration(seconds);
    });
    connect(playback, &PlaybackController::tick, this, &MusicPlayerViewController::seekTimeUpdate);
    // A seek refreshes the time labels and slider at once instead of waiting for the next tick.
    connect(playback, &PlaybackController::seeked, this, &MusicPlayerViewController::seekTimeUpdate);
    // After each step to another song, the bar tint and remote-control handling are applied again.
    connect(playback, &PlaybackController::stepped, this, &MusicPlayerViewController::applyAppearance);
    // The last song ending closes the screen the same way the Done button does.
    connect(playback, &PlaybackController::queueFinished, this, &MusicPlayerViewController::doneButtonWasTouched);
    connect(playback, &PlaybackController::repeatChanged, this, [this](bool repeatOne) {
        if (d_->view)
            d_->view->setRepeatTitle(repeatOne);
    });
    connect(playback, &PlaybackController::shuffleChanged, this, [this](bool shuffleAll) {
        if (d_->view)
            d_->view->setShuffleTitle(shuffleAll);
    });
    connect(playback, &PlaybackController::volumeChanged, this, [this](double volume) {
        if (d_->view)
            d_->view->setVolume(volume);
        // Re-emitted even without a view, so other listeners hear volume changes while the screen
        // is not loaded.
        emit volumeChanged(volume);
    });
}

// Every song start (and every change of what is shown of the song) refreshes the texts, pictures,
// colours and bar, whether or not the screen shows.
void MusicPlayerViewController::showSong()
{
    const PlayerSong &playing = d_->playback->playingSong();
    // The window title is set even without a view, for example "Song - Band" from title "Song" and
    // artist "Band".
    setTitle(QStringLiteral("%1 - %2").arg(playing.title, playing.artist));
    if (d_->view) {
        d_->view->setDuration(d_->playback->duration());
        d_->view->updateView(playing);
        d_->view->updateColors(playing);
        d_->view->updateButtons(playing);
    }
    // Emitted whether or not a view exists.
    emit songChanged();
}

// ---- Commands: the controller's ----

void MusicPlayerViewController::initWithArray(const QStringList &paths, const std::vector<Song *> &songs, int index)
{
    // Commands forward unchanged. The screen updates only when the controller's signals come back
    // through follow(), not here.
    d_->playback->initWithArray(paths, songs, index);
}

void MusicPlayerViewController::initWithQueue(const PlayQueue &queue)
{
    d_->playback->initWithQueue(queue);
}

void MusicPlayerViewController::initWithPath(const QString &path)
{
    d_->playback->initWithPath(path);
}

void MusicPlayerViewController::playSongWithIndex(int index)
{
    d_->playback->playSongWithIndex(index);
}

void MusicPlayerViewController::play()
{
    d_->playback->play();
}

void MusicPlayerViewController::pause()
{
    d_->playback->pause();
}

void MusicPlayerViewController::playPause()
{
    d_->playback->playPause();
}

void MusicPlayerViewController::forward()
{
    d_->playback->forward();
}

void MusicPlayerViewController::backward()
{
    d_->playback->backward();
}

void MusicPlayerViewController::stop()
{
    d_->playback->stop();
}

bool MusicPlayerViewController::isPlaying() const
{
    return d_->playback->isPlaying();
}

ui::ViewController *MusicPlayerViewController::playerScreen()
{
    // The player is its own screen, so lists present this very object.
    return this;
}

void MusicPlayerViewController::setRepeats()
{
    d_->playback->toggleRepeat();
}

void MusicPlayerViewController::setShuffle()
{
    d_->playback->toggleShuffle();
}

void MusicPlayerViewController::seekTimeValueChange(double seconds)
{
    d_->playback->seek(seconds);
}

void MusicPlayerViewController::updateLockScreen()
{
    d_->playback->updateLockScreen();
}

double MusicPlayerViewController::volume() const
{
    return d_->playback->volume();
}

void MusicPlayerViewController::setVolume(double volume)
{
    d_->playback->setVolume(volume);
}

// ---- What the screen shows ----

void MusicPlayerViewController::seekTimeUpdate()
{
    // Both the view and a live file player are needed. Before the first hand-off no file player
    // exists, so the labels and slider are left as they are.
    if (d_->view && d_->playback->audioPlayer())
        d_->view->showTime(d_->playback->duration(), d_->playback->currentTime());
}

void MusicPlayerViewController::setPlayImage(bool playing)
{
    if (d_->view)
        d_->view->setPlayImage(playing);
}

void MusicPlayerViewController::doneButtonWasTouched()
{
    // A presented screen is dismissed, and one pushed on a navigation stack is popped. With
    // neither, nothing happens.
    if (presentingViewController())
        dismissViewController(true);
    else if (ui::NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void MusicPlayerViewController::actionSheet()
{
    const PlayerSong &playing = d_->playback->playingSong();
    // Without a view or a playing song the sheet is not shown, so it never opens for nothing.
    if (!d_->view || playing.isEmpty())
        return;
    // The sheet gets the title, the file path, and a callback that runs editTags() only when "Edit
    // Tags" is chosen.
    d_->options.show(d_->view, playing.title, {[this] { return editTags(); }, playing.path});
}

// A fresh editor each time, over the player, for the record the library holds now.
bool MusicPlayerViewController::editTags()
{
    store::ManagedObjectContext *context = d_->playback->context();
    // A missing factory or context returns false, which the sheet takes as "tags cannot be
    // edited".
    if (!d_->tagEditorFactory || !context)
        return false;
    const PlayerSong &playing = d_->playback->playingSong();
    // The record is read again by path and id at the moment of editing, so changes since the song
    // started are used. The dynamic_cast drops any object that is not a Song.
    const auto current = PlayerSongReader::fromLibrary(context, playing.path, playing.recordId);
    auto *record = current ? dynamic_cast<Song *>(context->existingObjectWithId(current->recordId)) : nullptr;
    if (!record)
        return false;
    std::unique_ptr<ui::ViewController> editor = d_->tagEditorFactory(*record);
    if (!editor)
        return false;
    // Ownership of the editor passes to the presentation; the completion does nothing.
    presentViewController(std::move(editor), true, [] {});
    return true;
}

void MusicPlayerViewController::setTagEditorFactory(TagEditorFactory factory)
{
    d_->tagEditorFactory = std::move(factory);
}

void MusicPlayerViewController::applyAppearance()
{
    // The bar is tinted only while playing, under a navigation controller, with a stored colour.
    // Otherwise the tint stays as it was.
    if (isPlaying()) {
        if (ui::NavigationController *navigation = navigationController()) {
            if (const auto color = d_->playback->storedColor())
                navigation->navigationBar()->setBarTintColor(*color);
        }
    }
    if (ui::Application *application = ui::Application::shared())
        application->beginReceivingRemoteControlEvents();
    // Taking first responder, which canBecomeFirstResponder() always allows, lets
    // remoteControlReceived() get the remote events.
    becomeFirstResponder();
}

void MusicPlayerViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    applyAppearance();
}

void MusicPlayerViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // Focus moves to the play button only when it is not already inside the screen, so a control
    // the user focused keeps it.
    if (d_->view && !ui::keyboardFocus::isInside(d_->view->window()->focusWidget(), *d_->view))
        d_->view->playPauseButton()->setFocus(Qt::OtherFocusReason);
}

bool MusicPlayerViewController::backKeyPressed()
{
    // When the screen is not presented, false leaves the back key to others, such as a navigation
    // controller.
    if (!presentingViewController())
        return false;
    doneButtonWasTouched();
    return true;
}

void MusicPlayerViewController::loadView()
{
    // The view is made without a parent and handed to setView(). The QPointer only observes it.
    auto *screen = new MusicPlayerView(*this, *d_->skins);
    d_->view = screen;
    setView(screen);
}

void MusicPlayerViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    if (ui::Application *application = ui::Application::shared())
        application->beginReceivingRemoteControlEvents();
    const PlaybackController &playback = *d_->playback;
    const PlayerSong &playing = playback.playingSong();
    if (!playing.isEmpty()) {
        // The file's own title and artist, as read at the song's start; a file whose tags are not
        // in yet shows its name.
        const PlayerSong &tags = playback.fileTags();
        // If the file's tags belong to the playing path, the title is "Title - Artist". Otherwise
        // "/music/a.b.mp3" gives "a.b - ", because completeBaseName drops only the last suffix.
        setTitle(tags.path == playing.path
                     ? QStringLiteral("%1 - %2").arg(tags.title, tags.artist)
                     : QStringLiteral("%1 - ").arg(QFileInfo(playing.path).completeBaseName()));
    }
    addBackButton();
    d_->view->setVolume(playback.volume());
    // Slider changes go straight to the controller. Its volumeChanged signal returns through
    // follow() to set the slider and re-emit.
    connect(d_->view, &MusicPlayerView::volumeChanged, d_->playback, &PlaybackController::setVolume);
    d_->view->setRepeatTitle(playback.repeatOne());
    d_->view->setShuffleTitle(playback.shuffleAll());
    d_->view->setPlayImage(isPlaying());
    // The first build shows the song as a song start would, in its album's colours, keeping only
    // its own bar title until the next song.
    if (!playing.isEmpty()) {
        d_->view->updateView(playing);
        d_->view->updateColors(playing);
        // updateTints() is used in place of updateButtons() so the bar keeps the title set above.
        d_->view->updateTints(playing);
    }
    // The duration and time are shown only once a file player exists, matching the check in
    // seekTimeUpdate().
    if (playback.audioPlayer()) {
        d_->view->setDuration(playback.duration());
        seekTimeUpdate();
    }
}

// Shown only where a navigation controller pushes the player: a tap goes back to the screen below.
void MusicPlayerViewController::addBackButton()
{
    auto *back = new ui::Button(ui::Button::Type::Custom);
    back->setBackgroundImage(ui::Image::named(QStringLiteral("backButton.png")));
    // Fixed at 34 by 26 to fit the background image.
    back->setFixedSize(34, 26);
    back->setAccessibleName(tr("Back"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (ui::NavigationController *navigation = navigationController())
            navigation->popViewController(true);
    });
    navigationItem()->setLeftBarButtonItem(new ui::BarButtonItem(back, this));
    // The default back button is hidden so only this custom one shows.
    navigationItem()->setHidesBackButton(true);
}

MusicPlayerView *MusicPlayerViewController::playerView() const
{
    // Null before loadView() and after the view has been destroyed.
    return d_->view;
}

// ---- Remote controls: the controller's one mapping ----

bool MusicPlayerViewController::canBecomeFirstResponder() const
{
    return true;
}

bool MusicPlayerViewController::remoteControlReceived(const ui::Event &event)
{
    // The controller's mapping decides each event; the result tells whether it was handled.
    return d_->playback->remoteControlReceived(event);
}

// ---- Readers ----

media::AudioPlayer *MusicPlayerViewController::audioPlayer() const
{
    // The readers below forward straight to the controller and carry its nulls and empty values
    // before the first hand-off.
    return d_->playback->audioPlayer();
}

const MusicMetadata *MusicPlayerViewController::song() const
{
    return d_->playback->song();
}

const PlayerSong &MusicPlayerViewController::playingSong() const
{
    return d_->playback->playingSong();
}

QStringList MusicPlayerViewController::arrayOfSongs() const
{
    return d_->playback->arrayOfSongs();
}

int MusicPlayerViewController::currentSong() const
{
    return d_->playback->currentSong();
}

bool MusicPlayerViewController::repeatOne() const
{
    return d_->playback->repeatOne();
}

bool MusicPlayerViewController::shuffleAll() const
{
    return d_->playback->shuffleAll();
}

void MusicPlayerViewController::setAudioPlayerFactory(media::AudioPlayerFactory factory)
{
    // Affects only songs started after this call; the current file player stays.
    d_->playback->setAudioPlayerFactory(std::move(factory));
}

void MusicPlayerViewController::setNowPlayingService(media::NowPlayingService *service)
{
    d_->playback->setNowPlayingService(service);
}

PlayerQueue &MusicPlayerViewController::queue() const
{
    return d_->playback->queue();
}

NowPlayingPublisher &MusicPlayerViewController::publisher() const
{
    return d_->playback->publisher();
}
