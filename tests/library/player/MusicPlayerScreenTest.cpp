/*
 * Tests the music player screen that MusicPlayerViewController builds over the fixture's library
 * and fake audio players. The tests cover where the cover sits at two phone heights and how the
 * controls are laid out at three sizes under two skins. They also cover how the screen takes its
 * colours from the playing album, closing it by button and by key, and where the keyboard goes
 * when it is opened from a list. The last groups check the bar tint when the player is pushed and
 * the options sheet's Edit Tags and Open In actions. Each test adds songs, hands the queue to the
 * player with handOff, and reads the screen through screen(). Tests that switch skins switch back
 * at the end, because the skin is recorded in the fixture's settings and would otherwise leak into
 * later tests. Dialogs are read and answered through the DialogHook singleton.
 */
#include "PlayerFixture.h"
#include "support/Wait.h"

#include "library/AlbumArtwork.h"
#include "library/MusicPlayerView.h"

#include "graphics/DarkColor.h"
#include "services/SkinManager.h"
#include "services/UrlOpener.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/DialogHook.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MotionEffect.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/ScrollingLabel.h"
#include "ui/Slider.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TableViewCellLabel.h"
#include "ui/TableViewController.h"
#include "ui/Window.h"

#include <QAbstractButton>
#include <QDir>
#include <QKeyEvent>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {

using testplayer::PlayerFixture;

// Adds to the player fixture a few helpers that reach the built screen, plus the application
// object whose status bar style the colouring test reads.
class MusicPlayerScreenTest : public PlayerFixture {
protected:
    MusicPlayerView *screen()
    {
        // view() is called only for its effect: the controller's view exists before its player
        // view is asked for.
        player->view();
        return player->playerView();
    }
    void resize(int width, int height)
    {
        player->view()->resize(width, height);
        player->view()->show(); // a hidden widget hears of its size only when shown
        // Delivers the pending resize and show events, so geometry read right after this call
        // already reflects the new size.
        QCoreApplication::processEvents();
    }
    // The colouring test expects "Title a - Album a" on the first build and "Artist b - Album b"
    // after a later start.
    QString barTitle() { return screen()->navBar()->topItem()->title(); }
    // The pictures are decoded in the background after each song start or build.
    bool picturesShown()
    {
        // The spy must exist before the signal fires, so a signal sent before this call is missed.
        // Tests therefore call this right after the start or build that triggers decoding. It
        // answers false after 5000 ms without the signal.
        QSignalSpy shown(screen(), &MusicPlayerView::picturesShown);
        return shown.wait(5000);
    }

    // Lives for the whole test, so the screen's status bar style changes land here and can be read
    // back.
    ui::Application application;
};

TEST_F(MusicPlayerScreenTest, TheCoverFollowsTheScreenHeight)
{
    addSong("a");
    handOff(0);
    // The shorter screen gets a smaller cover: 275 square at 568 high, 200 square at 480 high.
    const struct {
        QSize size;
        QRect cover;
    } cases[] = {
        {{320, 568}, {25, 85, 275, 275}},
        {{320, 480}, {55, 75, 200, 200}},
    };
    for (const auto &c : cases) {
        resize(c.size.width(), c.size.height());
        // The motion effect shifts the cover by its current offset, so the geometry is moved back
        // before comparing. For example, a shift of (3, -2) puts the cover at (28, 83), which
        // translates back to the expected (25, 85).
        EXPECT_EQ(screen()->artworkView()->geometry().translated(-screen()->artworkMotion()->shift()), c.cover)
            << c.size.width() << "x" << c.size.height();
    }
}

// At every size the screen is used at, under both skins, with a cover and without one, each control
// lies inside the view and none covers another. MELODRIFT_SCREEN_DIR keeps pictures of them.
TEST_F(MusicPlayerScreenTest, NothingIsClippedOrOverlapsAtPhonePadAndWideSizes)
{
    // Song a gets a real cover in dark blue. Song b gets the placeholder, so each skin is checked
    // both with a cover and without one.
    addSong("a", {QColor(40, 70, 140), QColor(250, 200, 60)});
    Song *bare = addSong("b", {Qt::white, Qt::gray});
    bare->album()->setAlbumArt(AlbumArtwork::placeholderCover());
    // The changed album art must be saved before the player reads the songs.
    ASSERT_TRUE(store.context->save());
    // Empty unless the variable is set, in which case no pictures are written.
    const QString grabs = qEnvironmentVariable("MELODRIFT_SCREEN_DIR");
    const QString skinBefore = skins.currentSkinName();
    for (const char *skin : {"iTunes", "Dark"}) {
        skins.switchToTheme(QString::fromLatin1(skin));
        // Each skin's pass starts from a freshly made player with the queue handed off again, at
        // song a.
        makePlayer();
        handOff(0);
        // forward() in the loop step moves from a to b for the second pass; the last call happens
        // as the loop ends.
        for (int song = 0; song < 2; ++song, player->forward()) {
            for (const QSize size : {QSize(320, 568), QSize(768, 1024), QSize(1280, 800)}) {
                SCOPED_TRACE(::testing::Message() << skin << " song " << song << " " << size.width() << "x" << size.height());
                // Pictures are decoded after each song start, so the wait is needed only at the
                // first size of each song. The later sizes reuse those pictures.
                if (size.width() == 320) {
                    ASSERT_TRUE(picturesShown());
                }
                resize(size.width(), size.height());
                MusicPlayerView *view = screen();
                const QList<QWidget *> controls{
                    view->artworkView(),  view->playPauseButton(), view->forwardButton(), view->previousButton(),
                    view->repeatButton(), view->optionsButton(),   view->shuffleButton(), view->textSongTitle(),
                    view->artistAlbum(),  view->seekDone(),        view->seekLeft(),      view->seekTime(),
                    view->volume(),       view->navBar()};
                for (int i = 0; i < controls.size(); ++i) {
                    // The index in the message says which of the 14 controls left the view.
                    EXPECT_TRUE(view->rect().contains(controls[i]->geometry())) << i;
                    for (int j = i + 1; j < controls.size(); ++j) {
                        // seekTime is left out of the overlap pairs, but it is still required to
                        // lie inside the view.
                        if (controls[i] != view->seekTime() && controls[j] != view->seekTime()) {
                            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry())) << i << " and " << j;
                        }
                    }
                }
                // The transport stays in the middle of the window.
                EXPECT_NEAR(view->playPauseButton()->geometry().center().x(), size.width() / 2, 3);
                if (!grabs.isEmpty()) {
                    QDir().mkpath(grabs);
                    // For example, the Dark skin, second song, at 768x1024 is saved as
                    // player-Dark-1-768x1024.png.
                    view->grab().save(QStringLiteral("%1/player-%2-%3-%4x%5.png")
                                          .arg(grabs, QString::fromLatin1(skin))
                                          .arg(song)
                                          .arg(size.width())
                                          .arg(size.height()));
                }
            }
        }
    }
    // Restores the skin recorded before the test, so later tests in the same settings see it
    // again.
    skins.switchToTheme(skinBefore);
}

TEST_F(MusicPlayerScreenTest, TheFirstBuildShowsTheSongInItsAlbumsColoursAsLaterStartsDo)
{
    // Song a's first colour is near white and song b's is near black, so the two starts test both
    // text colours.
    addSong("a", {QColor(250, 250, 250), QColor(0, 128, 0)});
    addSong("b", {QColor(10, 10, 20), QColor(200, 100, 0)});
    handOff(0);
    MusicPlayerView *view = screen();
    EXPECT_EQ(barTitle(), "Title a - Album a");
    // The first song after launch is coloured like every later one, not left in the build's grey
    // panel and red controls.
    EXPECT_EQ(view->backViewColor(), QColor(250, 250, 250));
    // Bar title, transport tint and song title all turn black on a's light first colour. The
    // album's second colour tints shuffle and the seek labels.
    EXPECT_EQ(view->navBar()->titleColor(), QColor(Qt::black));
    EXPECT_EQ(view->playPauseButton()->tintColor(), QColor(Qt::black));
    EXPECT_EQ(view->textSongTitle()->textColor(), QColor(Qt::black));
    EXPECT_EQ(view->shuffleButton()->tintColor(), QColor(0, 128, 0));
    EXPECT_EQ(view->seekDone()->textColor(), QColor(0, 128, 0));
    EXPECT_EQ(application.statusBarStyle(), ui::Application::StatusBarStyle::Default);
    EXPECT_EQ(view->textSongTitle()->text(), "Title a");
    EXPECT_EQ(view->artistAlbum()->text(), "Album a - Artist a");
    // player->title() comes from the file's own tags rather than the library record. The file is
    // empty, so it gives the file name "a", an empty artist, and the string "a - ".
    EXPECT_EQ(player->title(), "a - ") << "the file's own tags: an empty file has its name and no artist";
    ASSERT_TRUE(picturesShown());
    EXPECT_FALSE(view->backgroundPattern().isNull());
    // The fixture's cover is filled with the album colour and has a lighter disc only in its
    // middle, so the top-left pixel shows the plain colour.
    EXPECT_EQ(view->artworkView()->image().image().pixelColor(0, 0), QColor(250, 250, 250));

    // With a at index 0 of a two-song queue, backward() lands on b.
    player->backward(); // b, dark first colour
    EXPECT_EQ(barTitle(), "Artist b - Album b");
    EXPECT_EQ(player->title(), "Title b - Artist b");
    EXPECT_EQ(view->backViewColor(), QColor(10, 10, 20));
    EXPECT_EQ(view->navBar()->titleColor(), QColor(Qt::white));
    EXPECT_EQ(view->playPauseButton()->tintColor(), QColor(Qt::white));
    EXPECT_EQ(view->textSongTitle()->textColor(), QColor(Qt::white));
    // On b's dark first colour the text turns white and the status bar switches to light content.
    EXPECT_EQ(application.statusBarStyle(), ui::Application::StatusBarStyle::LightContent);
    EXPECT_EQ(view->shuffleButton()->tintColor(), QColor(200, 100, 0));
    EXPECT_EQ(view->seekLeft()->textColor(), QColor(200, 100, 0));
    // Unlike the other controls, the options button keeps its own red whatever the album colours.
    EXPECT_EQ(view->optionsButton()->tintColor(), QColor::fromRgbF(0.847f, 0.235f, 0.235f)) << "Options keeps its red";

    // Going forward returns to a, and every colour switches back to black on white.
    player->forward(); // a, white first colour
    EXPECT_EQ(view->navBar()->titleColor(), QColor(Qt::black));
    EXPECT_EQ(view->forwardButton()->tintColor(), QColor(Qt::black));
    EXPECT_EQ(view->artistAlbum()->textColor(), QColor(Qt::black));
    EXPECT_EQ(application.statusBarStyle(), ui::Application::StatusBarStyle::Default);
}

TEST_F(MusicPlayerScreenTest, ASongWithoutAPictureShowsTheSkinsPanel)
{
    Song *song = addSong("a", {Qt::white, Qt::gray});
    // The placeholder cover together with an empty blurred image leaves the screen with no album
    // picture, so it falls back to the skin's panel.
    song->album()->setAlbumArt(AlbumArtwork::placeholderCover());
    song->album()->setBlurriedImage({});
    ASSERT_TRUE(store.context->save());
    // The screen is built before the hand-off here.
    screen();
    handOff(0);
    const QString skinBefore = skins.currentSkinName();
    for (const char *skin : {"iTunes", "Dark"}) {
        SCOPED_TRACE(skin);
        skins.switchToTheme(QString::fromLatin1(skin));
        // With one song in the queue, forward() starts it again, which sets off the decoding that
        // picturesShown() waits for.
        player->forward(); // the only song, started again
        ASSERT_TRUE(picturesShown());
        // The fallback panel is the skin's "navigationBar" colour, so the expectation follows
        // whichever skin is active.
        const QColor panel = skins.colorForKey("navigationBar");
        EXPECT_EQ(screen()->backViewColor(), panel);
        EXPECT_TRUE(screen()->backgroundPattern().isNull());
        EXPECT_EQ(screen()->navBar()->titleColor(), QColor(Qt::black)) << "the bar takes the album's white";
        // Readable on the skin's panel, whatever the album's first colour.
        const QColor text = graphics::isDarkColor(panel) ? QColor(Qt::white) : QColor(Qt::black);
        EXPECT_EQ(screen()->textSongTitle()->textColor(), text);
        EXPECT_EQ(screen()->playPauseButton()->tintColor(), text);
    }
    skins.switchToTheme(skinBefore);
}

TEST_F(MusicPlayerScreenTest, DoneAndEscapeDismissTheScreenAndTheSongPlaysOn)
{
    addSong("a");
    handOff(0);
    // A plain controller presents the player, so that presentingViewController() tells whether it
    // is still shown.
    ui::ViewController presenter;
    presenter.presentViewController(player.get(), true);
    ASSERT_NE(player->presentingViewController(), nullptr);
    // The Done button is the bar's left item widget. It must be a clickable button for the test to
    // go on.
    auto *done = qobject_cast<QAbstractButton *>(screen()->navBar()->leftItemWidget());
    ASSERT_NE(done, nullptr);
    done->click();
    EXPECT_EQ(player->presentingViewController(), nullptr);
    // Closing the screen must not stop playback.
    EXPECT_TRUE(player->isPlaying());

    // The player is presented again so that Escape can be tested from the same state.
    presenter.presentViewController(player.get(), true);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key press to the screen synchronously, so the result can be checked
    // on the next line.
    QCoreApplication::sendEvent(screen(), &escape);
    EXPECT_EQ(player->presentingViewController(), nullptr);
    EXPECT_TRUE(player->isPlaying());
}

// The library's song list as far as the keyboard goes: a row chosen with Enter hands the list over
// and presents the player, as the lists do.
class SongRows : public ui::TableViewController {
public:
    // Keeps its own copies of the paths and songs but only a reference to the player, which must
    // outlive the list.
    SongRows(MusicPlayerViewController &player, const QStringList &paths, const std::vector<Song *> &songs)
        : player_(player), paths_(paths), songs_(songs)
    {
    }
    int numberOfRowsInSection(ui::TableView &, int) override { return static_cast<int>(songs_.size()); }
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &, const ui::IndexPath &path) override
    {
        auto cell = std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Default);
        // Row n shows the record name of songs_[n], for example "Title b" for row 1.
        cell->textLabel()->setText(songs_[static_cast<size_t>(path.row)]->name());
        return cell;
    }
    void didSelectRow(ui::TableView &, const ui::IndexPath &path) override
    {
        // Counts selections so the Space test can prove that the row was not chosen a second time.
        ++choices;
        // The whole list and the chosen row go to the player before it is presented, as the
        // library lists do.
        player_.initWithArray(paths_, songs_, path.row);
        navigationController()->presentViewController(&player_, true);
    }
    int choices = 0;

private:
    MusicPlayerViewController &player_;
    QStringList paths_;
    std::vector<Song *> songs_;
};

// Opened from a list with Enter, the player has the keyboard: Space plays and pauses (and does not
// choose the list's row again), Tab walks the player's own controls, and each way back closes it as
// Done does, giving the keyboard back to the list on the row that opened it.
TEST_F(MusicPlayerScreenTest, OpenedFromAListWithEnterThePlayerHasTheKeyboard)
{
    addSongs({"a", "b", "c"});
    SongRows list(*player, paths, songs);
    ui::NavigationController navigation(&list);
    ui::Window window;
    window.setRootViewController(&navigation);
    // Key clicks go to the focus widget, which needs an active window, so the test waits until the
    // window really is active.
    window.makeKeyAndVisible();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // An ASSERT inside this lambda returns only from the lambda. The failure is still recorded,
    // but the test body keeps running.
    const auto type = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    };
    ASSERT_EQ(QApplication::focusWidget(), list.tableView());
    // The first Down selects row 0 and the second selects row 1, so Return opens song b.
    type(Qt::Key_Down);
    type(Qt::Key_Down);
    type(Qt::Key_Return);
    ASSERT_EQ(player->presentingViewController(), &navigation);
    ASSERT_EQ(playingName(), "b");
    // Once presented, the player takes focus onto its play/pause button.
    EXPECT_EQ(QApplication::focusWidget(), screen()->playPauseButton());

    // players.names grows by one for each file player made, so an unchanged count means no song
    // was started over.
    const int startedBefore = static_cast<int>(players.names.size());
    type(Qt::Key_Space);
    EXPECT_FALSE(player->isPlaying()) << "Space pauses";
    type(Qt::Key_Space);
    EXPECT_TRUE(player->isPlaying()) << "and plays again";
    EXPECT_EQ(list.choices, 1) << "the list's row was not chosen again";
    EXPECT_EQ(static_cast<int>(players.names.size()), startedBefore) << "no song was started over";

    QSet<QWidget *> reached;
    // Twelve Tabs is more than the nine expected controls, so focus wraps and every control in the
    // cycle is visited at least once.
    for (int tab = 0; tab < 12; ++tab) {
        type(Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(screen()->isAncestorOf(focus) && focus->isVisible())
            << "Tab reached " << focus->metaObject()->className() << " outside the player";
        reached.insert(focus);
    }
    const QSet<QWidget *> controls{screen()->navBar()->leftItemWidget(), screen()->seekTime(),
                                   screen()->previousButton(), screen()->playPauseButton(),
                                   screen()->forwardButton(), screen()->volume(),
                                   screen()->repeatButton(), screen()->optionsButton(),
                                   screen()->shuffleButton()};
    // Set equality means Tab reaches exactly these nine controls and nothing else.
    EXPECT_EQ(reached, controls);

    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } waysBack[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
        {"Alt+Left", Qt::Key_Left, Qt::AltModifier},
    };
    for (const auto &way : waysBack) {
        SCOPED_TRACE(way.name);
        // The first way back finds the player already open. After it closes, Return on the list's
        // row opens the player again.
        if (!player->presentingViewController())
            type(Qt::Key_Return);
        ASSERT_EQ(player->presentingViewController(), &navigation);
        type(way.key, way.modifiers);
        EXPECT_EQ(player->presentingViewController(), nullptr) << "the player closed";
        EXPECT_TRUE(player->isPlaying()) << "and the song plays on";
        EXPECT_EQ(QApplication::focusWidget(), list.tableView()) << "the list has the keyboard again";
    }
    // Every reopening hands over the same row, and the song that was already playing carries on.
    EXPECT_EQ(playingName(), "b") << "Enter on the list opened the playing song each time";
    type(Qt::Key_Down);
    // The list kept row 1 selected, so Down moves to row 2.
    EXPECT_EQ(list.tableView()->indexPathForSelectedRow(), ui::IndexPath::forRow(2, 0))
        << "the arrows go on from the row that opened the player";
}

TEST_F(MusicPlayerScreenTest, PushedOnANavigationControllerItsBackButtonGoesBack)
{
    addSong("a");
    handOff(0);
    ui::ViewController below;
    ui::NavigationController navigation(&below);
    // The push is not animated, so the top controller changes at once.
    navigation.pushViewController(player.get(), false);
    ASSERT_EQ(navigation.topViewController(), player.get());
    player->view(); // built when first shown
    ui::BarButtonItem *item = player->navigationItem()->leftBarButtonItem();
    ASSERT_NE(item, nullptr);
    // The player puts its own image button in the left slot and hides the standard back button.
    EXPECT_TRUE(player->navigationItem()->hidesBackButton());
    auto *back = qobject_cast<ui::Button *>(item->customView());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->backgroundImage(ui::ControlState::Normal).name(), "backButton.png");
    // The custom button pops the player, and playback carries on.
    back->click();
    EXPECT_EQ(navigation.topViewController(), &below);
    EXPECT_TRUE(player->isPlaying());
}

// The settings file is written in the background; a player pushed right after a song change takes
// the colour of the album that plays, not the one the file held a moment before.
TEST_F(MusicPlayerScreenTest, APushedPlayerTakesThePlayingAlbumsTintAtOnce)
{
    const QColor first(200, 40, 40);
    const QColor second(30, 90, 200);
    addSong("a", {first, Qt::white});
    addSong("b", {second, Qt::white});
    for (Song *song : songs)
        song->album()->setAlbumArt(png(song->album()->name() == "Album a" ? first : second, 900));
    ASSERT_TRUE(store.context->save());
    ui::ViewController below;
    ui::NavigationController navigation(&below);
    // The navigation controller is put on screen before the push.
    navigation.beginAppearanceTransition(true, false); // on screen, as the music folder's is
    navigation.endAppearanceTransition();
    handOff(0);
    // Moving to b right before the push checks that the bar takes b's colour at once.
    player->forward();
    navigation.pushViewController(player.get(), false);
    // Only the RGB part is compared, so the bar's alpha is left out of the check.
    EXPECT_EQ(navigation.navigationBar()->barTintColor().rgb(), second.rgb());

    // While paused, pushing the player must leave the bar alone, so a green set by hand has to
    // survive the push.
    player->pause();
    navigation.popViewController(false);
    navigation.navigationBar()->setBarTintColor(Qt::green);
    navigation.pushViewController(player.get(), false);
    EXPECT_EQ(navigation.navigationBar()->barTintColor(), QColor(Qt::green)) << "paused, the bar keeps its tint";
}

TEST_F(MusicPlayerScreenTest, OptionsOfferEditTagsWhichOpensAFreshEditorEachTime)
{
    addSong("a");
    handOff(0);
    screen();
    ui::DialogHook &dialogs = ui::DialogHook::instance();
    // Clearing first makes last() and openCount() refer to this test's dialogs only.
    dialogs.clear();

    // The sheet's title is the song's name, and Edit Tags is its first button.
    player->actionSheet();
    ASSERT_TRUE(dialogs.last().has_value());
    EXPECT_EQ(dialogs.last()->title, "Title a");
    EXPECT_EQ(dialogs.last()->buttonTitles, QStringList({"Edit Tags", "Open In...", "Cancel"}));
    ASSERT_TRUE(dialogs.pressButton(0));
    // Without an editor factory, choosing Edit Tags brings up an alert with the same title.
    EXPECT_EQ(dialogs.last()->title, "Edit Tags") << "without an editor the sheet says the tags cannot be edited";
    // Closes the alert before the factory is set.
    dialogs.pressButton(0);

    QStringList edited;
    // Records each song the factory is asked for and returns a new controller every time.
    player->setTagEditorFactory([&edited](Song &song) {
        edited << song.name();
        return std::make_unique<ui::ViewController>();
    });
    QList<ui::ViewController *> editors;
    for (int i = 0; i < 2; ++i) {
        player->actionSheet();
        ASSERT_TRUE(dialogs.pressButton(0));
        // The editor is whatever the player presents. Dismissing it lets the next round present
        // again.
        editors << player->presentedViewController();
        ASSERT_NE(editors.last(), nullptr);
        editors.last()->dismissViewController(false);
    }
    EXPECT_EQ(edited, QStringList({"Title a", "Title a"}));
    // Two rounds give two distinct editors, so none is reused.
    EXPECT_NE(editors[0], editors[1]);
}

TEST_F(MusicPlayerScreenTest, OpenInHandsTheFileToTheDesktopAndSaysSoWhenNothingTakesIt)
{
    addSong("a");
    handOff(0);
    screen();
    ui::DialogHook &dialogs = ui::DialogHook::instance();
    QList<QUrl> opened;
    bool accepts = true;
    // setHandler returns the old handler, which is put back at the end so other tests open URLs as
    // before.
    const services::UrlOpener::Handler previous = services::UrlOpener::setHandler([&](const QUrl &url) {
        opened << url;
        // accepts is captured by reference, so the loop decides whether the file is taken.
        return accepts;
    });
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken);
        accepts = taken;
        dialogs.clear();
        player->actionSheet();
        // Button 1 of the options sheet is Open In, and it hands the song's local file URL to the
        // handler.
        ASSERT_TRUE(dialogs.pressButton(1));
        EXPECT_EQ(opened.last(), QUrl::fromLocalFile(paths[0]));
        // openCount() counts the dialogs opened since clear(). The sheet itself is not counted
        // here, so it is 0 when the file is taken and 1 for the alert when it is refused.
        EXPECT_EQ(dialogs.openCount(), taken ? 0 : 1) << "an alert only when no application took the file";
        if (!taken) {
            EXPECT_EQ(dialogs.last()->title, "Open In...");
            // Closes the alert so no dialog is left open for the next round.
            dialogs.pressButton(0);
        }
    }
    services::UrlOpener::setHandler(previous);
}

} // namespace
