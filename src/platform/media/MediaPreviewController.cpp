/*
 * Shows a preview panel over a dimmed backdrop, with a player and audio output owned by the
 * controller. viewDidLoad builds the panel, connects the player's duration, position, state and
 * error signals, and only then sets the source; showTime and showState redraw from the player each
 * time. Playing starts in viewDidAppear when autoplay is on and stops when the view starts to go
 * or the controller is destroyed.
 */
#include "media/MediaPreviewController.h"

#include <QAudioOutput>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace media {

namespace {

// Milliseconds to minutes and two-digit seconds: 125000 gives 125 s, so "2:05"; -1 (unknown) gives
// 0, so "0:00".
QString clock(qint64 milliseconds)
{
    const qint64 seconds = qMax<qint64>(0, milliseconds / 1000);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Dims what lies under the preview; the panel sits in the middle.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Alpha 150 of 255 keeps what lies under it partly visible.
        QPainter(this).fillRect(rect(), QColor(0, 0, 0, 150));
    }
};

} // namespace

MediaPreviewController::MediaPreviewController(const QUrl &url, QObject *parent)
    : ui::ViewController(parent)
    , url_(url)
    , output_(std::make_unique<QAudioOutput>())
    , player_(std::make_unique<QMediaPlayer>())
{
    player_->setAudioOutput(output_.get());
}

MediaPreviewController::~MediaPreviewController()
{
    // After this stop the members go in reverse declaration order, so player_ is destroyed before
    // the output_ it sounds through.
    player_->stop();
}

void MediaPreviewController::loadView()
{
    setView(new Backdrop);
}

void MediaPreviewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    QWidget *root = view();
    // Strong focus lets the root take key presses, which the event filter installed next handles.
    root->setFocusPolicy(Qt::StrongFocus);
    root->installEventFilter(this);
    auto *outer = new QVBoxLayout(root);
    outer->addStretch(1);
    auto *panel = new QWidget(root);
    panel->setAutoFillBackground(true);
    panel->setFixedWidth(300);
    outer->addWidget(panel, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    auto *layout = new QVBoxLayout(panel);
    auto *name = new QLabel(url_.fileName(), panel);
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignHCenter);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    layout->addWidget(name);

    slider_ = new QSlider(Qt::Horizontal, panel);
    slider_->setAccessibleName(tr("Position"));
    layout->addWidget(slider_);
    timeLabel_ = new QLabel(panel);
    timeLabel_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(timeLabel_);
    errorLabel_ = new QLabel(panel);
    errorLabel_->setWordWrap(true);
    errorLabel_->hide();
    layout->addWidget(errorLabel_);

    auto *buttons = new QHBoxLayout;
    playButton_ = new QPushButton(panel);
    auto *done = new QPushButton(tr("Done"), panel);
    done->setDefault(true);
    buttons->addWidget(playButton_);
    buttons->addStretch(1);
    buttons->addWidget(done);
    layout->addLayout(buttons);

    connect(done, &QPushButton::clicked, this, [this] { dismissViewController(true); });
    connect(playButton_, &QPushButton::clicked, this, [this] {
        if (player_->playbackState() == QMediaPlayer::PlayingState)
            player_->pause();
        else
            player_->play();
    });
    // sliderMoved fires only while the user drags, so showTime's setValue never feeds back into
    // setPosition.
    connect(slider_, &QSlider::sliderMoved, player_.get(), &QMediaPlayer::setPosition);
    connect(player_.get(), &QMediaPlayer::durationChanged, this, &MediaPreviewController::showTime);
    connect(player_.get(), &QMediaPlayer::positionChanged, this, &MediaPreviewController::showTime);
    connect(player_.get(), &QMediaPlayer::playbackStateChanged, this, &MediaPreviewController::showState);
    connect(player_.get(), &QMediaPlayer::errorOccurred, this, [this] {
        errorLabel_->setText(tr("This file cannot be played: %1").arg(player_->errorString()));
        errorLabel_->show();
    });
    // The source is set after every connection, so the duration and any loading error reach the
    // panel.
    player_->setSource(url_);
    showTime();
    showState();
}

void MediaPreviewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // Focus goes to the root so Space and Escape reach the event filter without a click first.
    view()->setFocus(Qt::OtherFocusReason);
    if (autoplay_)
        player_->play();
}

void MediaPreviewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // Stops as soon as the view starts to go, so the preview does not keep sounding; a later
    // appearance plays again only with autoplay on.
    player_->stop();
}

QString MediaPreviewController::errorText() const
{
    // Empty when the view was never built or no error has shown the label.
    return errorLabel_ && !errorLabel_->isHidden() ? errorLabel_->text() : QString();
}

void MediaPreviewController::showTime()
{
    // QPointer reads null before viewDidLoad and once the slider is deleted.
    if (!slider_)
        return;
    const qint64 duration = player_->duration();
    slider_->setRange(0, static_cast<int>(qMax<qint64>(0, duration)));
    // While the user holds the thumb, position updates leave it where it is dragged.
    if (!slider_->isSliderDown())
        slider_->setValue(static_cast<int>(player_->position()));
    timeLabel_->setText(QStringLiteral("%1 / %2").arg(clock(player_->position()), clock(duration)));
}

void MediaPreviewController::showState()
{
    if (playButton_)
        playButton_->setText(player_->playbackState() == QMediaPlayer::PlayingState ? tr("Pause") : tr("Play"));
}

bool MediaPreviewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            dismissViewController(true);
            return true;
        }
        if (key->key() == Qt::Key_Space && playButton_) {
            // click() emits clicked, so Space runs the same toggle as the button.
            playButton_->click();
            return true;
        }
    }
    return ui::ViewController::eventFilter(watched, event);
}

} // namespace media
