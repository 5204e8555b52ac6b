/*
 * Tests for the mini player bar, which is built with a size, a colour and a player controller, and
 * whose buttons, seek slider and two volume sliders drive the fixture's shared player. The fixture
 * adds songs, sets the duration the fake audio reports, hands off a song to start it and records
 * the calls the fake audio receives. Slider moves are simulated as a user's move, and the bar's
 * labels and layout are checked against fixed texts and geometries.
 */
#include "catalogue/MiniPlayerBar.h"

#include "library/player/PlayerFixture.h"

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Slider.h"

#include <QTest>

#include <gtest/gtest.h>

using testplayer::PlayerFixture;

namespace {

class MiniPlayerBarTest : public PlayerFixture {
protected:
    // A user's move of a slider: the value, then the signal the slider sends for what the user does.
    static void userMoves(ui::Slider *slider, double value)
    {
        slider->setDoubleValue(value);
        emit slider->doubleValueChanged(value);
    }
};

} // namespace

TEST_F(MiniPlayerBarTest, BeforeAnySongTheSeekSliderStandsEmptyAndTheButtonsAreHarmless)
{
    MiniPlayerBar bar(QSize(768, 130), Qt::blue, &player->controller());
    EXPECT_EQ(player->audioPlayer(), nullptr);
    // With no song yet there is no audio player and the seek range is zero.
    EXPECT_EQ(bar.seekSlider()->maximumValue(), 0.0);
    EXPECT_EQ(bar.seekSlider()->doubleValue(), 0.0);
    bar.playPauseButton()->click();
    bar.forwardButton()->click();
    bar.backwardButton()->click();
    userMoves(bar.seekSlider(), 0);
    EXPECT_FALSE(player->isPlaying());

    // A bar given no player drives none, not even the one that plays.
    addSongs({"a", "b"});
    players.duration = 180;
    handOff(0);
    // A bar built with a null controller: its controls must change nothing of the song that
    // already plays.
    MiniPlayerBar withoutPlayer(QSize(768, 130), Qt::blue, nullptr);
    EXPECT_EQ(withoutPlayer.seekSlider()->maximumValue(), 0.0);
    const QStringList callsBefore = audio()->calls;
    withoutPlayer.playPauseButton()->click();
    withoutPlayer.forwardButton()->click();
    userMoves(withoutPlayer.seekSlider(), 42);
    userMoves(withoutPlayer.infoVolume(), 0.5);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(playingName(), "a");
    // Not a single call reached the fake audio, and the volume stays at its full 1.0.
    EXPECT_EQ(audio()->calls, callsBefore);
    EXPECT_DOUBLE_EQ(player->volume(), 1.0);
}

TEST_F(MiniPlayerBarTest, TheButtonsAndSlidersDriveTheSharedPlayer)
{
    addSongs({"a", "b", "c"});
    MiniPlayerBar bar(QSize(768, 130), Qt::blue, &player->controller());
    players.duration = 180;
    handOff(0);
    ASSERT_TRUE(player->isPlaying());
    // The seek range is the song's duration in seconds.
    EXPECT_EQ(bar.seekSlider()->maximumValue(), 180.0);

    bar.playPauseButton()->click();
    EXPECT_FALSE(player->isPlaying());
    bar.playPauseButton()->click();
    EXPECT_TRUE(player->isPlaying());

    // The range follows the song that plays now.
    players.duration = 95;
    bar.forwardButton()->click();
    EXPECT_EQ(playingName(), "b");
    EXPECT_EQ(bar.seekSlider()->maximumValue(), 95.0);
    bar.backwardButton()->click();
    EXPECT_EQ(playingName(), "a");

    userMoves(bar.seekSlider(), 42);
    // A seek move reaches the fake audio as the call "seek 42".
    EXPECT_TRUE(audio()->calls.contains("seek 42"));

    // Both volume sliders show the player's one volume.
    userMoves(bar.infoVolume(), 0.25);
    EXPECT_DOUBLE_EQ(player->volume(), 0.25);
    EXPECT_DOUBLE_EQ(audio()->volume(), 0.25);
    EXPECT_DOUBLE_EQ(bar.barVolume()->doubleValue(), 0.25);
    bar.forwardButton()->click();
    // The volume carries over when the player moves to the next song.
    EXPECT_DOUBLE_EQ(audio()->volume(), 0.25);
}

TEST_F(MiniPlayerBarTest, ShowsItsFixedTextsWhateverPlays)
{
    addSongs({"a"});
    MiniPlayerBar bar(QSize(768, 130), Qt::blue, &player->controller());
    handOff(0);
    QStringList texts;
    for (const ui::Label *label : bar.findChildren<ui::Label *>())
        texts << label->text();
    texts.sort();
    // The three label texts stay fixed, whatever song is playing.
    EXPECT_EQ(texts, QStringList({"1:23", "3:21", "This is the title of the song here......."}));
    // The info view is centred 120 points left of the middle: 768 / 2 - 120 = 264, and the bar
    // volume is 150 points from the right edge: 768 - 150 = 618.
    EXPECT_EQ(bar.infoView()->geometry(), QRect(768 / 2 - 120, 20, 250, 65));
    EXPECT_EQ(bar.playPauseButton()->geometry(), QRect(120, 35, 25, 25));
    EXPECT_EQ(bar.barVolume()->geometry(), QRect(768 - 150, 40, 150, 20));
    // The bar keeps its colour to its own 80 points; the song box reaches below them.
    EXPECT_EQ(bar.grab().toImage().pixelColor(2, 2), QColor(Qt::blue));

    bar.show();
    bar.resize(1024, bar.height());
    // The same rules after a resize to 1024 give 392 and 874.
    EXPECT_EQ(bar.infoView()->x(), 1024 / 2 - 120);
    EXPECT_EQ(bar.barVolume()->x(), 1024 - 150);
}
