/*
 * Runs one song preview. The constructor starts a stream player when the address qualifies, builds
 * the alert's content with a progress ring and two labels, and shows the alert with this object as
 * its delegate. Player status changes start playback once the player is ready, and buffering
 * updates fill the ring only while it is ready. A button click or stop() drops the player; a click
 * also emits downloadRequested for the second button, then finished.
 */
#include "catalogue/SongPreview.h"

#include "foundation/Log.h"
#include "media/StreamPlayer.h"
#include "net/HttpClient.h"
#include "ui/AlertView.h"
#include "ui/CircularProgressView.h"
#include "ui/Font.h"
#include "ui/Label.h"

#include <QUrl>

namespace {

// The content's starting size; resizeEvent lays the labels out again at whatever size the alert
// gives it.
constexpr int contentWidth = 500;
constexpr int contentHeight = 60;

// Only web addresses are streamed: a row's URL comes from outside.
bool isStreamable(const QString &url)
{
    const QUrl address(url);
    // Streams only when the string is non-empty, parses as a valid URL, and checkAddress's result
    // tests false.
    return !url.isEmpty() && address.isValid() && !net::HttpClient::checkAddress(address);
}

// Labels follow the content's width, so a narrow window cuts nothing off.
class PreviewContent : public QWidget {
public:
    using QWidget::QWidget;
    ui::Label *title = nullptr;
    ui::Label *artist = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Labels start near x=55 and keep 15 free on the right, hence width minus 70. At 500 wide
        // they get 430; below 70 wide they get 0 instead of a negative width.
        const int labelWidth = std::max(0, width() - 70);
        title->setGeometry(55, 5, labelWidth, 30);
        artist->setGeometry(56, 25, labelWidth, 30);
    }
};

} // namespace

SongPreview::SongPreview(const QString &url, const QString &title, const QString &artist, QObject *parent)
    : QObject(parent)
{
    // The player is created before the content, so songProgress_ may still be null when its
    // signals first fire; both handlers check it.
    playselectedsong(url);
    // "Close" is the cancel button and "Download" the one other button, which
    // alertViewClickedButton sees as index 1.
    auto alert = std::make_unique<ui::AlertView>(tr("Preview"), QString(), this, tr("Close"), QStringList{tr("Download")});
    alert->setContentView(makeContent(title, artist));
    // alert_ is a QPointer, so it reads null once the alert has been destroyed.
    alert_ = ui::AlertView::show(std::move(alert));
}

SongPreview::~SongPreview()
{
    stop();
}

void SongPreview::playselectedsong(const QString &url)
{
    if (!isStreamable(url))
        return;
    // The player is owned here and released in stopPlayer, which ends the stream.
    songPlayer_ = std::make_unique<media::StreamPlayer>(QUrl(url));
    connect(songPlayer_.get(), &media::StreamPlayer::statusChanged, this, &SongPreview::statusChanged);
    connect(songPlayer_.get(), &media::StreamPlayer::bufferedChanged, this, [this](double fraction) {
        // Buffering is shown only once the player is ready. Earlier updates are ignored, and
        // statusChanged fills the ring with the current fraction when readiness arrives.
        if (songProgress_ && songPlayer_ && songPlayer_->status() == media::StreamPlayer::Status::ReadyToPlay)
            songProgress_->setProgress(fraction, true);
    });
}

std::unique_ptr<QWidget> SongPreview::makeContent(const QString &title, const QString &artist)
{
    auto content = std::make_unique<PreviewContent>();
    content->resize(contentWidth, contentHeight);
    auto *holder = new QWidget(content.get());
    holder->setGeometry(15, 15, 20, 20);
    songProgress_ = new ui::CircularProgressView(holder);
    songProgress_->setGeometry(0, 0, 20, 20);
    content->title = new ui::Label(title, content.get());
    content->title->setFont(ui::Font::named(QStringLiteral("HelveticaNeue"), 17));
    content->artist = new ui::Label(artist, content.get());
    content->artist->setFont(ui::Font::named(QStringLiteral("HelveticaNeue"), 15));
    content->artist->setTextColor(Qt::darkGray);
    return content;
}

void SongPreview::statusChanged()
{
    // Returns when no player is held, e.g. for an address that was not streamable.
    if (!songPlayer_)
        return;
    switch (songPlayer_->status()) {
    case media::StreamPlayer::Status::Failed:
        foundation::Log::write(QStringLiteral("AVPlayer Failed"));
        break;
    case media::StreamPlayer::Status::ReadyToPlay:
        foundation::Log::write(QStringLiteral("AVPlayerStatusReadyToPlay"));
        // Playback starts at once. The ring is then set from bufferedFraction to catch up on any
        // buffering updates skipped before this point.
        songPlayer_->play();
        if (songProgress_)
            songProgress_->setProgress(songPlayer_->bufferedFraction(), true);
        break;
    case media::StreamPlayer::Status::Unknown:
        foundation::Log::write(QStringLiteral("AVPlayer Unknown"));
        break;
    }
}

void SongPreview::alertViewClickedButton(ui::AlertView &alertView, int buttonIndex)
{
    foundation::Log::write(QStringLiteral("Tapped button '%1' at index: %2")
                               .arg(alertView.buttonTitleAtIndex(buttonIndex))
                               .arg(buttonIndex));
    // The alert closes by itself after this call.
    stopPlayer();
    // Only the Download button asks for the download; both buttons then report finished.
    if (buttonIndex == 1)
        emit downloadRequested();
    emit finished();
}

void SongPreview::stopPlayer()
{
    active_ = false;
    if (songPlayer_) {
        // Disconnects before releasing, so no late signal from the player being destroyed reaches
        // this object's slots.
        songPlayer_->disconnect(this);
        songPlayer_.reset();
    }
}

void SongPreview::stop()
{
    stopPlayer();
    // The destructor also comes through here, so an alert still on screen is closed unanimated
    // with its cancel index when the preview goes away.
    if (alert_ && alert_->isVisible())
        alert_->dismissWithClickedButtonIndex(alert_->cancelButtonIndex(), false);
}
