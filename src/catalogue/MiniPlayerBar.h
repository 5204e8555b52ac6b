#pragma once

#include <QPointer>
#include <QWidget>

class PlaybackController;

namespace ui {
class Button;
class ImageView;
class Label;
class Slider;
} // namespace ui

// The pad home's player in the navigation bar: play/pause, forward and backward, a seek slider and
// two volume sliders that act on the application's playback controller at any time. Its title and time texts and its
// picture are fixed. The seek slider's range and position follow the playing song; before any song
// has played (no file player yet) it stands empty at 0.
class MiniPlayerBar : public QWidget {
    Q_OBJECT
public:
    // The bar for a navigation bar of the given size; the player may be null (the controls then do
    // nothing).
    MiniPlayerBar(const QSize &navigationBarSize, const QColor &background, PlaybackController *player,
                  QWidget *parent = nullptr);

    ui::Button *playPauseButton() const { return playPause_; }
    ui::Button *forwardButton() const { return forward_; }
    ui::Button *backwardButton() const { return backward_; }
    ui::Slider *seekSlider() const { return seek_; }
    // The volume slider inside the song box and the one at the bar's right end.
    ui::Slider *infoVolume() const { return infoVolume_; }
    ui::Slider *barVolume() const { return barVolume_; }
    QWidget *infoView() const { return info_; }

    QColor backgroundColor() const { return background_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildInfo();
    void buildControls();
    ui::Button *makeButton(const QString &imageName, const QColor &tint, const QRect &frame);
    ui::Slider *makeVolume(QWidget *parent, const QRect &frame, const QColor &background);
    void followPlayingSong();

    int barHeight_ = 0;
    QColor background_;
    QPointer<PlaybackController> player_;
    QWidget *info_ = nullptr;
    ui::Slider *seek_ = nullptr;
    ui::Slider *infoVolume_ = nullptr;
    ui::Slider *barVolume_ = nullptr;
    ui::Button *playPause_ = nullptr;
    ui::Button *forward_ = nullptr;
    ui::Button *backward_ = nullptr;
    ui::ImageView *picture_ = nullptr;
};
