/*
 * Builds the player screen: a private Elements struct holds the child widgets, which are laid out
 * in a 320-point column centred in the view. Buttons, sliders, keys and the bar's Done forward to
 * MusicPlayerViewController. The controller pushes song data in through updateView (texts and
 * pictures), updateColors (the first album colour and the panel text) and updateButtons (the
 * second colour and the bar title). Pictures are decoded in the background, and a generation
 * counter drops the results that arrive late.
 */
#include "library/MusicPlayerView.h"

#include "library/AlbumArtwork.h"
#include "library/MusicPlayerViewController.h"
#include "library/PlayerTimeText.h"

#include "foundation/Dispatch.h"
#include "graphics/DarkColor.h"
#include "graphics/ImageData.h"
#include "services/SkinManager.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MotionEffect.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/ScrollingLabel.h"
#include "ui/Slider.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The width of the control column and its side margin, in points, as the layout uses them.
constexpr int kColumnWidth = 320;
constexpr int kSideMargin = 10;
constexpr int kBarHeight = 60;
// The panel's colour when an album has no first colour.
const QColor kPanelGrey = QColor::fromRgbF(0.133f, 0.133f, 0.133f, 1.0f);
const QColor kOptionsRed = QColor::fromRgbF(0.847f, 0.235f, 0.235f, 1.0f);

// A filled rectangle that draws nothing but its colour.
class ColorView : public QWidget {
public:
    using QWidget::QWidget;
    // Painted as it is; after changing it, update() is needed, which setBackViewColor calls.
    QColor color;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), color); }
};

// The blurred cover, tiled as a pattern from the view's corner.
class PatternView : public QWidget {
public:
    using QWidget::QWidget;
    // A QImage brush tiles from the widget's origin. While the pattern is null, nothing is painted
    // and whatever lies below shows through.
    QImage pattern;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!pattern.isNull())
            QPainter(this).fillRect(rect(), QBrush(pattern));
    }
};

// Strong focus lets Tab stop on each button; the tint colours the image until updateTints or
// updateColors sets another.
ui::Button *makeButton(QWidget *parent, const QString &imageName, const QColor &tint)
{
    auto *button = new ui::Button(ui::Button::Type::System, parent);
    if (!imageName.isEmpty())
        button->setImage(ui::Image::named(imageName));
    button->setShowsTouchWhenHighlighted(true);
    button->setTintColor(tint);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

ui::Button *makeTextButton(QWidget *parent, const QString &title, Qt::Alignment alignment)
{
    // Text-only buttons start in kOptionsRed, with no image.
    ui::Button *button = makeButton(parent, {}, kOptionsRed);
    button->setTitle(title);
    button->setContentHorizontalAlignment(alignment);
    return button;
}

ui::ScrollingLabel *makeScrollingLabel(QWidget *parent, const QFont &font)
{
    auto *label = new ui::ScrollingLabel(parent);
    label->setScrollDuration(10.0);
    label->setFadeLength(10.0);
    label->setTextAlignment(Qt::AlignHCenter);
    label->setTextColor(Qt::white);
    label->setFont(font);
    return label;
}

ui::Label *makeTimeLabel(QWidget *parent, Qt::Alignment alignment)
{
    auto *label = new ui::Label(parent);
    label->setFont(ui::Font::named(QStringLiteral("HelveticaNeue"), 12));
    label->setTextColor(Qt::white);
    label->setTextAlignment(alignment);
    return label;
}

// Used as the volume slider's maximum track, so only the filled part of the track is drawn.
QImage transparentPixel()
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

// All widgets are made with the view as their parent, so these are non-owning pointers that Qt
// deletes along with the view.
struct MusicPlayerView::Elements {
    PatternView *backgroundView = nullptr;
    ui::NavigationBar *navBar = nullptr;
    ui::NavigationItem *navItem = nullptr;
    ColorView *backView = nullptr;
    ui::ImageView *artworkView = nullptr;
    ui::MotionEffect *artworkMotion = nullptr;
    ui::Button *playPauseButton = nullptr;
    ui::Button *forward = nullptr;
    ui::Button *previous = nullptr;
    ui::Button *repeatButton = nullptr;
    ui::Button *optionsButton = nullptr;
    ui::Button *shuffleButton = nullptr;
    ui::ScrollingLabel *textSongTitle = nullptr;
    ui::ScrollingLabel *artistAlbum = nullptr;
    ui::Label *seekDone = nullptr;
    ui::Label *seekLeft = nullptr;
    ui::Slider *seekTime = nullptr;
    ui::ImageView *volumeMax = nullptr;
    ui::ImageView *volumeMin = nullptr;
    ui::Slider *volume = nullptr;
    // Stays invalid, so paintEvent draws nothing, until a song with the placeholder cover sets it.
    QColor mainBackground;
    // Raised by each showPictures call; only a decode that carries the current value is shown.
    int pictureGeneration = 0;
};

MusicPlayerView::MusicPlayerView(MusicPlayerViewController &controller, const services::SkinManager &skins,
                                 QWidget *parent)
    : QWidget(parent)
    , controller_(controller)
    , skins_(skins)
    , e_(std::make_unique<Elements>())
{
    // A click on the screen gives it the keys (Space plays and pauses), but Tab stops only at its
    // controls.
    setFocusPolicy(Qt::ClickFocus);
    // The elements have to exist before wire connects them.
    setupController();
    wire();
}

MusicPlayerView::~MusicPlayerView() = default;

// Built in the order the elements lie on top of each other: later ones above.
void MusicPlayerView::setupController()
{
    Elements &e = *e_;
    e.backgroundView = new PatternView(this);
    e.navBar = new ui::NavigationBar(this);
    e.navItem = new ui::NavigationItem(this);
    // Replaces the plain item just made with one that has Done. Its empty title lets the first
    // updateView fill in "title - album".
    setNavigationItem(QString());
    e.backView = new ColorView(this);
    e.backView->color = kPanelGrey;
    e.artworkView = new ui::ImageView(this);
    e.artworkView->setContentMode(ui::ImageView::ContentMode::ScaleAspectFill);
    // The cover is then placed through the motion effect, not by setting its geometry.
    e.artworkMotion = ui::MotionEffect::addParallaxEffect(e.artworkView, 1.0);
    // Starts showing "pause" until setPlayImage is called.
    e.playPauseButton = makeButton(this, QStringLiteral("pause"), Qt::white);
    e.playPauseButton->setAccessibleName(tr("Play or pause"));
    e.forward = makeButton(this, QStringLiteral("forward"), Qt::white);
    e.forward->setAccessibleName(tr("Next song"));
    e.previous = makeButton(this, QStringLiteral("backward"), Qt::white);
    e.previous->setAccessibleName(tr("Previous song"));
    e.repeatButton = makeTextButton(this, QStringLiteral("Repeat"), Qt::AlignLeft);
    e.optionsButton = makeTextButton(this, QStringLiteral("Options"), Qt::AlignLeft);
    e.shuffleButton = makeTextButton(this, QStringLiteral("Shuffle"), Qt::AlignRight);
    e.textSongTitle = makeScrollingLabel(this, ui::Font::named(QStringLiteral("HelveticaNeue-Bold"), 18));
    e.artistAlbum = makeScrollingLabel(this, ui::Font::named(QStringLiteral("HelveticaNeue"), 14));
    e.seekDone = makeTimeLabel(this, Qt::AlignLeft);
    e.seekLeft = makeTimeLabel(this, Qt::AlignRight);
    e.seekTime = new ui::Slider(this);
    e.seekTime->setAccessibleName(tr("Position"));
    e.seekTime->setMinimumTrackImage(ui::Image::named(QStringLiteral("seekSlider")));
    e.seekTime->setMaximumTrackImage(ui::Image::named(QStringLiteral("seekSlider")));
    e.seekTime->setThumbImage(ui::Image::named(QStringLiteral("screw")));
    e.volumeMax = new ui::ImageView(this);
    e.volumeMax->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    e.volumeMax->setImage(ui::Image::named(QStringLiteral("volumeMax")));
    e.volumeMin = new ui::ImageView(this);
    e.volumeMin->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    e.volumeMin->setImage(ui::Image::named(QStringLiteral("volumeMin")));
    e.volume = new ui::Slider(this);
    e.volume->setAccessibleName(tr("Volume"));
    e.volume->setMinimumTrackImage(ui::Image::named(QStringLiteral("slider_minimum")));
    e.volume->setMaximumTrackImage(ui::Image(transparentPixel()));
    e.volume->setThumbImage(ui::Image::named(QStringLiteral("Scrubber_Knob-7")));
    e.volume->setTracking(true);
    // Tab goes through the controls as they read, after the bar's Done.
    const QList<QWidget *> tabOrder{e.seekTime, e.previous, e.playPauseButton, e.forward,
                                    e.volume, e.repeatButton, e.optionsButton, e.shuffleButton};
    // Links each control to the next one; eight controls give seven links.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // Lays the elements out at once for the current size; resizeEvent does it again on each
    // resize.
    layoutElements();
}

void MusicPlayerView::wire()
{
    // The controller is the context of each connection, so the connections go away when the
    // controller is destroyed.
    MusicPlayerViewController *player = &controller_;
    Elements &e = *e_;
    connect(e.playPauseButton, &QAbstractButton::clicked, player, [player] { player->playPause(); });
    connect(e.forward, &QAbstractButton::clicked, player, [player] { player->forward(); });
    connect(e.previous, &QAbstractButton::clicked, player, [player] { player->backward(); });
    connect(e.repeatButton, &QAbstractButton::clicked, player, [player] { player->setRepeats(); });
    connect(e.optionsButton, &QAbstractButton::clicked, player, [player] { player->actionSheet(); });
    connect(e.shuffleButton, &QAbstractButton::clicked, player, [player] { player->setShuffle(); });
    connect(e.seekTime, &ui::Slider::doubleValueChanged, player,
            [player](double seconds) { player->seekTimeValueChange(seconds); });
    // Volume goes to the view's own volumeChanged, not directly to the controller.
    connect(e.volume, &ui::Slider::doubleValueChanged, this, &MusicPlayerView::volumeChanged);
}

void MusicPlayerView::setNavigationItem(const QString &title)
{
    // A new item each time, as the bar's items are replaced at every song start.
    auto *item = new ui::NavigationItem(this);
    item->setTitle(title);
    auto *done = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Done, item);
    connect(done, &ui::BarButtonItem::triggered, &controller_, [player = &controller_] { player->doneButtonWasTouched(); });
    item->setLeftBarButtonItem(done);
    e_->navBar->setItems({item});
    if (e_->navItem && e_->navItem != item)
        e_->navItem->deleteLater();
    e_->navItem = item;
}

// The frames of a 320-point phone screen, with the controls kept in a 320-point column in the
// middle of a wider view and the cover growing into a taller one.
void MusicPlayerView::layoutElements()
{
    Elements &e = *e_;
    const int w = width();
    const int h = height();
    // The column's left edge. For example, a view 480 wide gives 80; a view narrower than 320
    // gives 0.
    const int x = std::max((w - kColumnWidth) / 2, 0);
    // The pattern overhangs the view by 80 points at each side and 50 points at the top and
    // bottom, and is at least 480 by 500. For example, a 320 by 480 view gives (-80, -50, 480,
    // 580).
    e.backgroundView->setGeometry(-80, -50, std::max(480, w + 160), std::max(500, h + 100));
    e.navBar->setGeometry(0, 0, w, kBarHeight);
    // The panel starts 170 points above the bottom and is 230 tall, so it runs 60 points past the
    // view's bottom edge.
    e.backView->setGeometry(0, h - 170, w, 230);

    QRect cover(x + 55, 75, 200, 200);
    // For example, 320 by 568 gives min(275, 290), which is clamped to 275 and set 25 points into
    // the column. 768 by 1024 gives min(723, 746) = 723, which is clamped to 560 and centred at x
    // 104. Views 480 tall or less keep the 200-point cover.
    if (h > 480) {
        const int side = std::clamp(std::min(w - 45, h - 170 - 85 - 23), 275, 560);
        // The phone's cover sits 25 points into the column; a larger one is centred.
        cover = QRect(side == 275 ? x + 25 : (w - side) / 2, 85, side, side);
    }
    e.artworkMotion->place(cover);

    e.playPauseButton->setGeometry(x + 147, h - 90, 25, 25);
    e.forward->setGeometry(x + 237, h - 87, 37, 18);
    e.previous->setGeometry(x + 40, h - 87, 37, 18);
    // Repeat and Shuffle keep the column's margin, so that in a phone-wide window they do not
    // touch (or run past) its edges.
    e.repeatButton->setGeometry(x + kSideMargin, h - 27, 100, 20);
    // Centred on the column.
    e.optionsButton->setGeometry(x + kColumnWidth / 2 - 25, h - 27, 80, 20);
    e.shuffleButton->setGeometry(x + kColumnWidth - kSideMargin - 90, h - 27, 90, 20);
    e.textSongTitle->setGeometry(x + 40, h - 140, 240, 21);
    e.artistAlbum->setGeometry(x + 40, h - 115, 240, 21);
    // The time texts and the slider share one line; the texts are a little taller than the line
    // so 12-point digits are not cut, the remaining time ends inside the column, and the slider is
    // taller so its thumb can be grabbed.
    e.seekDone->setGeometry(x + 5, h - 162, 40, 14);
    // Runs from x+278 to x+318, so it ends 2 points inside the column.
    e.seekLeft->setGeometry(x + 278, h - 162, 40, 14);
    e.seekTime->setGeometry(x + 40, h - 165, 240, 20);
    e.volumeMax->setGeometry(x + kColumnWidth - 36, h - 56, 24, 20);
    e.volumeMin->setGeometry(x + 22, h - 56, 24, 20);
    // The slider spans the column between the two volume icons, 40 points in from each side.
    e.volume->setGeometry(x + 40, h - 58, kColumnWidth - 80, 30);
}

void MusicPlayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutElements();
}

void MusicPlayerView::paintEvent(QPaintEvent *)
{
    // Only a placeholder cover ever makes this fill happen.
    if (e_->mainBackground.isValid())
        QPainter(this).fillRect(rect(), e_->mainBackground);
}

// The keys the controls leave: Escape is Done, Space plays and pauses.
void MusicPlayerView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        controller_.doneButtonWasTouched();
        return;
    case Qt::Key_Space:
    // The media play key toggles too, so it pauses music that is already playing; every other key
    // goes to QWidget.
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
        controller_.playPause();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void MusicPlayerView::updateView(const PlayerSong &song)
{
    Elements &e = *e_;
    e.textSongTitle->setText(song.title);
    // Shows album, then artist.
    e.artistAlbum->setText(QStringLiteral("%1 - %2").arg(song.album, song.artist));
    // The title is filled only while it is empty. Once updateButtons has set "artist - album",
    // this leaves it alone. For example, title "X" and album "Y" give "X - Y".
    if (e.navItem && e.navItem->title().isEmpty())
        setNavigationItem(QStringLiteral("%1 - %2").arg(song.title, song.album));
    showPictures(song.albumArt, song.blurriedImage);
}

// Decoding a large cover takes longer than a frame: the pictures are decoded in the background and
// shown when ready, unless a later song has asked for its own meanwhile.
void MusicPlayerView::showPictures(const QByteArray &cover, const QByteArray &blurred)
{
    // For example, songs A and B asked for in quick succession get 1 and 2. A's pictures, if they
    // arrive after B's request, see 2 and are dropped.
    const int generation = ++e_->pictureGeneration;
    const QPointer<MusicPlayerView> self(this);
    // The byte arrays are captured by value, so the decode does not touch the view.
    foundation::Dispatch::toBackground([self, generation, cover, blurred] {
        const QImage coverImage = graphics::ImageData::decode(cover);
        const QImage blurredImage = graphics::ImageData::decode(blurred);
        foundation::Dispatch::toMain([self, generation, coverImage, blurredImage] {
            // The view may have been destroyed, or a later song may have asked for its own
            // pictures meanwhile.
            if (!self || self->e_->pictureGeneration != generation)
                return;
            self->e_->artworkView->setImage(ui::Image(coverImage));
            self->e_->backgroundView->pattern = blurredImage;
            self->e_->backgroundView->update();
            // Emitted only when the pictures are actually shown, never for a dropped decode.
            emit self->picturesShown();
        });
    });
}

void MusicPlayerView::updateColors(const PlayerSong &song)
{
    Elements &e = *e_;
    // Without any album colours, the panel keeps its grey.
    const QColor first = song.albumColors.value(0, kPanelGrey);
    setBackViewColor(first);
    QColor barColor = first;
    // The bar always takes the colour fully opaque, even when the panel takes it with
    // transparency.
    barColor.setAlphaF(1.0f);
    e.navBar->setBarTintColor(barColor);

    // The cover bytes are compared with the placeholder's; for such a song the panel takes the
    // skin's "navigationBar" colour, and the view gets a dark grey backdrop.
    if (song.albumArt == AlbumArtwork::placeholderCover()) {
        e.mainBackground = Qt::darkGray;
        setBackViewColor(skins_.colorForKey(QStringLiteral("navigationBar")));
        update();
    }
    // The bar's title is read against the bar, the panel's texts and buttons against the panel:
    // for a song without a picture the panel takes the skin's colour, which may be dark where the
    // album's first colour is light.
    const auto textOn = [](const QColor &background) {
        return graphics::isDarkColor(background) ? QColor(Qt::white) : QColor(Qt::black);
    };
    ui::TextAttributes title = e.navBar->titleTextAttributes();
    // The bar's title and the status bar follow the first colour; the panel's texts follow the
    // colour the panel has now.
    title.foregroundColor = textOn(first);
    e.navBar->setTitleTextAttributes(title);
    if (ui::Application *application = ui::Application::shared()) {
        application->setStatusBarStyle(graphics::isDarkColor(first) ? ui::Application::StatusBarStyle::LightContent
                                                                    : ui::Application::StatusBarStyle::Default);
    }
    const QColor text = textOn(e.backView->color);
    e.playPauseButton->setTintColor(text);
    e.previous->setTintColor(text);
    e.forward->setTintColor(text);
    e.textSongTitle->setTextColor(text);
    e.artistAlbum->setTextColor(text);
}

void MusicPlayerView::updateButtons(const PlayerSong &song)
{
    updateTints(song);
    // Replaces the bar item each time, with "artist - album" as its title.
    setNavigationItem(QStringLiteral("%1 - %2").arg(song.artist, song.album));
}

void MusicPlayerView::updateTints(const PlayerSong &song)
{
    Elements &e = *e_;
    // Without a second album colour, the red of the text buttons is used.
    const QColor second = song.albumColors.value(1, kOptionsRed);
    e.shuffleButton->setTintColor(second);
    e.repeatButton->setTintColor(second);
    e.volume->setTintColor(second);
    e.navBar->setTintColor(second);
    e.seekDone->setTextColor(second);
    e.seekLeft->setTextColor(second);
}

void MusicPlayerView::setBackViewColor(const QColor &color)
{
    e_->backView->color = color;
    e_->backView->update();
}

void MusicPlayerView::setDuration(double seconds)
{
    e_->seekTime->setMinimumValue(0.0);
    // The seek range is 0 to the song's length in seconds.
    e_->seekTime->setMaximumValue(seconds);
}

void MusicPlayerView::showTime(double durationSeconds, double currentSeconds)
{
    // The remaining and elapsed texts are made by PlayerTimeText, from the same two values.
    e_->seekLeft->setText(PlayerTimeText::remaining(durationSeconds, currentSeconds));
    e_->seekDone->setText(PlayerTimeText::elapsed(currentSeconds));
    e_->seekTime->setDoubleValue(currentSeconds);
}

void MusicPlayerView::setPlayImage(bool playing)
{
    // "pause" is shown while the song plays and "play" while it does not.
    e_->playPauseButton->setImage(ui::Image::named(playing ? QStringLiteral("pause.png") : QStringLiteral("play.png")));
}

void MusicPlayerView::setRepeatTitle(bool repeatOne)
{
    e_->repeatButton->setTitle(repeatOne ? QStringLiteral("Repeat One") : QStringLiteral("Repeat"));
}

void MusicPlayerView::setShuffleTitle(bool shuffleAll)
{
    e_->shuffleButton->setTitle(shuffleAll ? QStringLiteral("Shuffle All") : QStringLiteral("Shuffle"));
}

void MusicPlayerView::setVolume(double volume)
{
    // The volume runs from 0 to 1.
    e_->volume->setMinimumValue(0.0);
    e_->volume->setMaximumValue(1.0);
    e_->volume->setDoubleValue(volume);
}

// The accessors return the Elements' widgets, which stay owned by the view.
QWidget *MusicPlayerView::backgroundView() const { return e_->backgroundView; }
ui::NavigationBar *MusicPlayerView::navBar() const { return e_->navBar; }
QWidget *MusicPlayerView::backView() const { return e_->backView; }
ui::ImageView *MusicPlayerView::artworkView() const { return e_->artworkView; }
ui::MotionEffect *MusicPlayerView::artworkMotion() const { return e_->artworkMotion; }
ui::Button *MusicPlayerView::playPauseButton() const { return e_->playPauseButton; }
ui::Button *MusicPlayerView::forwardButton() const { return e_->forward; }
ui::Button *MusicPlayerView::previousButton() const { return e_->previous; }
ui::Button *MusicPlayerView::repeatButton() const { return e_->repeatButton; }
ui::Button *MusicPlayerView::optionsButton() const { return e_->optionsButton; }
ui::Button *MusicPlayerView::shuffleButton() const { return e_->shuffleButton; }
ui::ScrollingLabel *MusicPlayerView::textSongTitle() const { return e_->textSongTitle; }
ui::ScrollingLabel *MusicPlayerView::artistAlbum() const { return e_->artistAlbum; }
ui::Label *MusicPlayerView::seekDone() const { return e_->seekDone; }
ui::Label *MusicPlayerView::seekLeft() const { return e_->seekLeft; }
ui::Slider *MusicPlayerView::seekTime() const { return e_->seekTime; }
ui::Slider *MusicPlayerView::volume() const { return e_->volume; }
QImage MusicPlayerView::backgroundPattern() const { return e_->backgroundView->pattern; }
QColor MusicPlayerView::backViewColor() const { return e_->backView->color; }
