#pragma once

#include "media/NowPlayingInfo.h"
#include "media/RemoteControlSubtype.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace foundation {
class SerialQueue;
}

namespace media {

struct ArtworkFiles;

// The now-playing information and the remote controls, offered to the desktop as an MPRIS 2 media
// player on the session bus (the bus that DBUS_SESSION_BUS_ADDRESS names). Without a session bus the
// service keeps its information to itself and no remote control ever arrives. The bus name can be
// held by one service at a time, so an application makes one and hands it to whoever publishes; a
// second one started meanwhile stays off the bus. Main thread only: the commands arrive as signals
// emitted on the main thread, from the bus's calls.
class NowPlayingService : public QObject {
    Q_OBJECT

public:
    inline static const QString busName = QStringLiteral("org.mpris.MediaPlayer2.melodrift");
    inline static const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
    inline static const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

    explicit NowPlayingService(QObject *parent = nullptr);
    // The cover files are written and removed by `artworkWorker`, never on the main thread, in the
    // order they were asked for; it removes the last of them after the service has gone.
    explicit NowPlayingService(std::shared_ptr<foundation::SerialQueue> artworkWorker, QObject *parent = nullptr);
    ~NowPlayingService() override;

    // Offers the player on the session bus; false when there is none or the name is taken, which is
    // logged once.
    bool start();
    bool isOnBus() const;

    // Publishes a new song: its texts, length, position, cover and whether it plays.
    void setNowPlayingInfo(const NowPlayingInfo &info);
    // Playing or paused, for the song published last; its position carries on from where it was.
    void setPlaying(bool playing);
    // Playing or paused at the given position (seconds), as after a pause or a resume.
    void setPlaying(bool playing, double elapsedSeconds);
    // Stopped: the published song stays, back at its start, and is neither playing nor paused.
    void setStopped();
    // The song jumped to a position (seconds): the desktop is told with Seeked.
    void setElapsed(double elapsedSeconds);
    // The published song's length, once the decoder has measured it.
    void setDuration(double seconds);
    // The published song's cover, once it is ready (it may come after the song's texts).
    void setArtwork(const QImage &artwork);
    // Whether a song was published: from then on next, previous, play and pause are offered.
    bool hasSong() const;
    const NowPlayingInfo &nowPlayingInfo() const;

    // What the media player interfaces answer.
    QVariantMap metadata() const;
    QString playbackStatus() const;
    qlonglong positionMicroseconds() const;
    // The desktop may ask to bring the application's window forward only while something is
    // connected to raiseRequested.
    bool canRaise() const;
    // The cached cover file of the published song; empty while there is none. It names a file only
    // once the file was written, and the file is removed only after it stopped being named here.
    QString artworkPath() const;

    // Commands arriving from the bus; each is passed on by the signal below.
    void receiveRemoteControl(RemoteControlSubtype subtype);
    void raise();

signals:
    // A media key or the desktop's player controls: play, pause, toggle, stop, next or previous.
    void remoteControlReceived(media::RemoteControlSubtype subtype);
    // The desktop asks for the application's window to come forward.
    void raiseRequested();

private:
    void reportUnavailable(const QString &reason);
    void cacheArtwork(const QImage &artwork);
    void adoptArtwork(int track, const QString &path);
    void removeArtworkFile(const QString &path);
    void announce(const QStringList &properties);

    QString connectionName_;
    void sendSeeked();

    bool reportedUnavailable_ = false;
    NowPlayingInfo info_;
    bool stopped_ = false;
    int track_ = 0;
    QString artworkPath_;
    std::shared_ptr<foundation::SerialQueue> artworkWorker_;
    std::shared_ptr<ArtworkFiles> artworkFiles_;
    double positionBaseSeconds_ = 0.0;
    QElapsedTimer sincePositionBase_;
};

} // namespace media
