/*
 * Builds a player bar whose top band, barHeight_ high, is painted in the background colour, while
 * the song box below it overhangs on a clear area. The constructor builds the song box first, then
 * grows the widget to contain it, then builds the controls that are placed from barHeight_. Every
 * control forwards to the PlaybackController through player_, a QPointer that is checked on each
 * call. Player signals drive the seek slider and both volume sliders, so the two volume sliders
 * track each other through the player.
 */
#include "catalogue/MiniPlayerBar.h"

#include "catalogue/iPad_MainViewController.h"

#include "library/PlaybackController.h"

#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Slider.h"

#include <QPainter>

namespace {

void fill(QWidget *widget, const QColor &color)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

ui::Label *timeLabel(const QString &text, const QRect &frame, QWidget *parent)
{
    auto *label = new ui::Label(text, parent);
    label->setGeometry(frame);
    label->setFont(ui::Font::named(QStringLiteral("HelveticaNeue"), 12));
    label->setTextColor(Qt::white);
    return label;
}

} // namespace

MiniPlayerBar::MiniPlayerBar(const QSize &navigationBarSize, const QColor &background,
                             PlaybackController *player, QWidget *parent)
    : QWidget(parent)
    , player_(player)
{
    // The bar is 50 less than the navigation bar's height. For example, 1024×100 gives a 1024×50
    // bar.
    setGeometry(0, 0, navigationBarSize.width(), navigationBarSize.height() - 50);
    buildInfo();
    // The song box reaches below the bar's coloured part; the widget grows to hold it, clear there.
    barHeight_ = height();
    background_ = background;
    // The song box spans y 20 to 84, because QRect::bottom is top + height − 1. A 50-high bar
    // therefore grows to 85.
    resize(width(), qMax(height(), info_->geometry().bottom() + 1));
    // Must follow the assignment of barHeight_, because the controls are centred on half of it.
    buildControls();
    if (player_) {
        connect(player_, &PlaybackController::songChanged, this, &MiniPlayerBar::followPlayingSong);
        connect(player_, &PlaybackController::durationChanged, this,
                [this](double seconds) { seek_->setMaximumValue(qMax(0.0, seconds)); });
        connect(player_, &PlaybackController::positionChanged, this, [this](double seconds) {
            // While the user is dragging the thumb, position updates are ignored so they do not
            // pull it back.
            if (!seek_->isSliderDown())
                seek_->setDoubleValue(seconds);
        });
    }
    followPlayingSong();
}

void MiniPlayerBar::buildInfo()
{
    info_ = new QWidget(this);
    // This places the 250-wide box 5 right of centre. For example, on a 1024-wide bar it spans x
    // 392 to 641.
    info_->setGeometry(width() / 2 - 120, 20, 250, 65);
    fill(info_, Qt::green);
    const int w = info_->width();
    const int h = info_->height();

    auto *title = new ui::Label(QStringLiteral("This is the title of the song here......."), info_);
    title->setGeometry(0, 25, w, 12);
    infoVolume_ = makeVolume(info_, QRect(10, h - 20, w - 20, 10), Qt::red);

    seek_ = new ui::Slider(info_);
    seek_->setGeometry(5, 10, w - 10, 10);
    seek_->setMinimumValue(0);
    seek_->setMinimumTrackImage(ui::Image::named(QStringLiteral("seekSlider.png")));
    seek_->setMaximumTrackImage(ui::Image::named(QStringLiteral("seekSlider.png")));
    seek_->setThumbImage(ui::Image::named(QStringLiteral("screw.png")));
    seek_->setAccessibleName(tr("Position"));
    connect(seek_, &ui::Slider::doubleValueChanged, this, [this](double seconds) {
        if (player_)
            player_->seek(seconds);
    });
    timeLabel(QStringLiteral("1:23"), QRect(w - 50, 5, 40, 10), info_);
    timeLabel(QStringLiteral("3:21"), QRect(0, 5, 40, 10), info_);
}

void MiniPlayerBar::buildControls()
{
    // With a 50-high bar the middle is 25, and the 25×25 play/pause button sits at y 20.
    const int middle = barHeight_ / 2;
    // Pinned to the right end. resizeEvent keeps it there when the width changes.
    barVolume_ = makeVolume(this, QRect(width() - 150, middle, 150, 20), Qt::blue);
    barVolume_->setMinimumTrackImage(ui::Image::named(QStringLiteral("slider_minimum")));
    barVolume_->setMaximumTrackImage(iPad_MainViewController::emptyImageWithSize(QSizeF(1, 5), Qt::blue));
    barVolume_->setThumbImage(ui::Image::named(QStringLiteral("Scrubber_Knob-7.png")));

    playPause_ = makeButton(QStringLiteral("pause"), Qt::blue, QRect(120, middle - 5, 25, 25));
    playPause_->setAccessibleName(tr("Play or pause"));
    forward_ = makeButton(QStringLiteral("forward"), Qt::white, QRect(170, middle, 37, 18));
    forward_->setAccessibleName(tr("Next song"));
    backward_ = makeButton(QStringLiteral("backward"), Qt::white, QRect(60, middle, 37, 18));
    backward_->setAccessibleName(tr("Previous song"));
    connect(playPause_, &ui::Button::touchUpInside, this, [this] {
        if (player_)
            player_->playPause();
    });
    connect(forward_, &ui::Button::touchUpInside, this, [this] {
        if (player_)
            player_->forward();
    });
    connect(backward_, &ui::Button::touchUpInside, this, [this] {
        if (player_)
            player_->backward();
    });

    picture_ = new ui::ImageView(iPad_MainViewController::emptyImageWithSize(QSizeF(60, 60), Qt::yellow), this);
    picture_->setGeometry(5, middle - 10, 40, 40);
}

ui::Button *MiniPlayerBar::makeButton(const QString &imageName, const QColor &tint, const QRect &frame)
{
    auto *button = new ui::Button(ui::Button::Type::System, this);
    button->setImage(ui::Image::named(imageName));
    button->setTintColor(tint);
    button->setShowsTouchWhenHighlighted(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setGeometry(frame);
    return button;
}

ui::Slider *MiniPlayerBar::makeVolume(QWidget *parent, const QRect &frame, const QColor &background)
{
    // The nearest thing to the system volume here: the player's own, which both sliders show.
    auto *volume = new ui::Slider(parent);
    volume->setGeometry(frame);
    fill(volume, background);
    volume->setMinimumValue(0);
    volume->setMaximumValue(1);
    // Starts at full volume when there is no player.
    volume->setDoubleValue(player_ ? player_->volume() : 1.0);
    volume->setAccessibleName(tr("Volume"));
    connect(volume, &ui::Slider::doubleValueChanged, this, [this](double value) {
        if (player_)
            player_->setVolume(value);
    });
    if (player_)
        connect(player_, &PlaybackController::volumeChanged, volume, &ui::Slider::setDoubleValue);
    return volume;
}

void MiniPlayerBar::followPlayingSong()
{
    const bool playing = player_ && player_->audioPlayer();
    // Until a file player exists, the seek slider has a range of 0 and sits at 0.
    seek_->setMaximumValue(playing ? qMax(0.0, player_->duration()) : 0.0);
    seek_->setDoubleValue(playing ? player_->currentTime() : 0.0);
}

void MiniPlayerBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Only the top band is painted; the overhanging part of the widget stays unpainted.
    painter.fillRect(QRect(0, 0, width(), barHeight_), background_);
}

void MiniPlayerBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Flexible width: the song box stays in the middle and the volume at the right end.
    if (info_)
        info_->move(width() / 2 - 120, info_->y());
    if (barVolume_)
        barVolume_->move(width() - 150, barVolume_->y());
}
