#pragma once

#include "ui/AlertView.h"
#include "ui/AlertViewDelegate.h"
#include "ui/CircularProgressView.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace media {
class StreamPlayer;
}

// One preview of a search hit: the file streamed from its URL while an alert titled "Preview"
// shows the song's title and artist and how much of the file has arrived (a ring filled with the
// part received). The alert's "Close" stops it; its "Download" stops it and asks for the download
// (downloadRequested).
// Only http and https addresses are streamed; for anything else the alert shows without a player.
class SongPreview : public QObject, public ui::AlertViewDelegate {
    Q_OBJECT
public:
    SongPreview(const QString &url, const QString &title, const QString &artist, QObject *parent = nullptr);
    ~SongPreview() override;

    media::StreamPlayer *songPlayer() const { return songPlayer_.get(); }
    ui::CircularProgressView *songProgress() const { return songProgress_; }
    ui::AlertView *alert() const { return alert_; }
    // Whether the preview still plays or waits (false once its alert was closed).
    bool isActive() const { return active_; }

    void alertViewClickedButton(ui::AlertView &alertView, int buttonIndex) override;

    // Stops the player and lets it go; the alert closes without a report when still shown.
    void stop();

signals:
    // The alert's "Download" was clicked; sent before finished.
    void downloadRequested();
    void finished();

private:
    void playselectedsong(const QString &url);
    void stopPlayer();
    void statusChanged();
    std::unique_ptr<QWidget> makeContent(const QString &title, const QString &artist);

    std::unique_ptr<media::StreamPlayer> songPlayer_;
    QPointer<ui::CircularProgressView> songProgress_;
    QPointer<ui::AlertView> alert_;
    bool active_ = true;
};
