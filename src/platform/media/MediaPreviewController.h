#pragma once

#include "ui/ViewController.h"

#include <QPointer>
#include <QUrl>

#include <memory>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QPushButton;

namespace media {

// A small player for one file, shown modally over the window: the file's name, play/pause, a
// position slider and the time. It has a player of its own, so the application's player keeps its
// queue and position. With autoplay on it starts when it comes on screen; it stops when it goes.
// Done or Escape dismisses it; Space plays and pauses.
class MediaPreviewController : public ui::ViewController {
    Q_OBJECT
public:
    explicit MediaPreviewController(const QUrl &url, QObject *parent = nullptr);
    ~MediaPreviewController() override;

    QUrl contentUrl() const { return url_; }
    bool shouldAutoplay() const { return autoplay_; }
    void setShouldAutoplay(bool autoplay) { autoplay_ = autoplay; }

    QMediaPlayer *player() const { return player_.get(); }
    // What the panel says when the file cannot be played; empty while all is well.
    QString errorText() const;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    void loadView() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTime();
    void showState();

    QUrl url_;
    bool autoplay_ = false;
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    QPointer<QPushButton> playButton_;
    QPointer<QSlider> slider_;
    QPointer<QLabel> timeLabel_;
    QPointer<QLabel> errorLabel_;
};

} // namespace media
