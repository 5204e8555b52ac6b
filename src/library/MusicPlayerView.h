#pragma once

#include "library/PlayerSong.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class MusicPlayerViewController;

namespace services {
class SkinManager;
}

namespace ui {
class Button;
class ImageView;
class Label;
class MotionEffect;
class NavigationBar;
class NavigationItem;
class ScrollingLabel;
class Slider;
} // namespace ui

// The player's screen: the album's blurred cover behind everything, the player's own bar with its
// Done button, the cover, the song's texts, the time labels and position slider, the transport
// buttons, repeat, options and shuffle, and the volume slider. The controls form a column 320
// points wide, centred in the real width; the cover grows with the window. Its buttons act on the
// controller; the controller tells it what to show.
class MusicPlayerView : public QWidget {
    Q_OBJECT
public:
    // The skin manager gives a song without a picture its panel colour; it outlives the view.
    MusicPlayerView(MusicPlayerViewController &controller, const services::SkinManager &skins,
                    QWidget *parent = nullptr);
    ~MusicPlayerView() override;

    // Per song: the texts and pictures; the album's colours; the bar, the control tints.
    void updateView(const PlayerSong &song);
    void updateColors(const PlayerSong &song);
    void updateButtons(const PlayerSong &song);
    // The album's second colour on the controls, as updateButtons() gives them, without its new
    // bar title.
    void updateTints(const PlayerSong &song);

    void setDuration(double seconds);
    void showTime(double durationSeconds, double currentSeconds);
    void setPlayImage(bool playing);
    void setRepeatTitle(bool repeatOne);
    void setShuffleTitle(bool shuffleAll);
    void setVolume(double volume);

    // The screen's elements.
    QWidget *backgroundView() const;
    ui::NavigationBar *navBar() const;
    QWidget *backView() const;
    ui::ImageView *artworkView() const;
    ui::MotionEffect *artworkMotion() const;
    ui::Button *playPauseButton() const;
    ui::Button *forwardButton() const;
    ui::Button *previousButton() const;
    ui::Button *repeatButton() const;
    ui::Button *optionsButton() const;
    ui::Button *shuffleButton() const;
    ui::ScrollingLabel *textSongTitle() const;
    ui::ScrollingLabel *artistAlbum() const;
    ui::Label *seekDone() const;
    ui::Label *seekLeft() const;
    ui::Slider *seekTime() const;
    ui::Slider *volume() const;
    // The pattern behind everything; null without a blurred cover.
    QImage backgroundPattern() const;
    QColor backViewColor() const;

signals:
    void volumeChanged(double volume);
    // The cover and the blurred background of the song shown last are on screen.
    void picturesShown();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupController();
    void wire();
    void layoutElements();
    void setNavigationItem(const QString &title);
    void setBackViewColor(const QColor &color);
    void showPictures(const QByteArray &cover, const QByteArray &blurred);

    MusicPlayerViewController &controller_;
    const services::SkinManager &skins_;
    struct Elements;
    std::unique_ptr<Elements> e_;
};
