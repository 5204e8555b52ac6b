#include "media/NowPlayingService.h"

#include "media/MprisPlayerAdaptor.h"
#include "media/MprisRootAdaptor.h"

#include "foundation/AtomicFile.h"
#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/SerialQueue.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QMetaMethod>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <set>
#include <utility>

namespace media {

// The cover files that the service's worker wrote and has not removed yet (used by the worker's
// jobs alone, one at a time), and the latest cover asked for: one asked for before another, or
// before a song change, is not written at all once its turn comes, so rapid skips cost one file.
struct ArtworkFiles {
    std::set<QString> written;
    std::atomic<int> latest = 0;
};

namespace {

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Each connection of this process needs a name of its own.
QString nextConnectionName()
{
    static int counter = 0;
    return QStringLiteral("melodrift-now-playing-%1").arg(++counter);
}

// Runs on the worker. Every cover gets a file of its own: a number that the process never gives
// twice, so a late file never replaces a current one, and the content, so that the desktop never
// shows a cover it cached under the same name in an earlier run.
QString writeArtworkFile(const QImage &artwork)
{
    static std::atomic<int> serial = 0;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !artwork.save(&buffer, "PNG"))
        return {};
    const QString directory = foundation::Paths::cachesDirectory() + QStringLiteral("/NowPlaying");
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Sha1).toHex());
    const QString path = QStringLiteral("%1/artwork-%2-%3.png").arg(directory).arg(++serial).arg(hash);
    // A cover that cannot be written whole (a full disk) is not handed to the desktop at all.
    if (foundation::AtomicFile::replace(path, png).has_value())
        return {};
    return path;
}

} // namespace

NowPlayingService::NowPlayingService(QObject *parent)
    : NowPlayingService(foundation::SerialQueue::create(), parent)
{
}

NowPlayingService::NowPlayingService(std::shared_ptr<foundation::SerialQueue> artworkWorker, QObject *parent)
    : QObject(parent)
    , artworkWorker_(std::move(artworkWorker))
    , artworkFiles_(std::make_shared<ArtworkFiles>())
{
    // The adaptors are children of the service, which the bus exports with them.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
}

NowPlayingService::~NowPlayingService()
{
    // After every cover asked for so far: those whose files are still on their way go too.
    artworkWorker_->enqueue([files = artworkFiles_] {
        for (const QString &path : files->written)
            QFile::remove(path);
        files->written.clear();
    });
    if (connectionName_.isEmpty())
        return;
    QDBusConnection connection(connectionName_);
    connection.unregisterService(busName);
    connection.unregisterObject(objectPath);
    QDBusConnection::disconnectFromBus(connectionName_);
}

bool NowPlayingService::start()
{
    if (isOnBus())
        return true;
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        reportUnavailable(QStringLiteral("there is no session bus"));
        return false;
    }
    const QString name = nextConnectionName();
    QDBusConnection connection = QDBusConnection::connectToBus(address, name);
    if (!connection.isConnected()) {
        QDBusConnection::disconnectFromBus(name);
        reportUnavailable(QStringLiteral("the session bus cannot be reached"));
        return false;
    }
    if (!connection.registerObject(objectPath, this, QDBusConnection::ExportAdaptors)
        || !connection.registerService(busName)) {
        connection.unregisterObject(objectPath);
        QDBusConnection::disconnectFromBus(name);
        reportUnavailable(QStringLiteral("another player holds its name"));
        return false;
    }
    connectionName_ = name;
    return true;
}

bool NowPlayingService::isOnBus() const
{
    return !connectionName_.isEmpty();
}

void NowPlayingService::setNowPlayingInfo(const NowPlayingInfo &info)
{
    info_ = info;
    stopped_ = false;
    ++track_;
    positionBaseSeconds_ = info.elapsedSeconds;
    sincePositionBase_.start();
    // The desktop is told of the new song before the previous cover's file goes.
    const QString previousArtwork = std::exchange(artworkPath_, QString());
    ++artworkFiles_->latest;
    if (!info.artwork.isNull())
        cacheArtwork(info.artwork);
    QStringList changed{QStringLiteral("Metadata"), QStringLiteral("PlaybackStatus")};
    if (track_ == 1)
        changed << QStringLiteral("CanGoNext") << QStringLiteral("CanGoPrevious") << QStringLiteral("CanPlay")
                << QStringLiteral("CanPause");
    announce(changed);
    sendSeeked();
    removeArtworkFile(previousArtwork);
}

void NowPlayingService::setDuration(double seconds)
{
    if (seconds == info_.durationSeconds)
        return;
    info_.durationSeconds = seconds;
    announce({QStringLiteral("Metadata")});
}

void NowPlayingService::setArtwork(const QImage &artwork)
{
    info_.artwork = artwork;
    if (!artwork.isNull())
        cacheArtwork(artwork);
}

bool NowPlayingService::hasSong() const
{
    return track_ > 0;
}

void NowPlayingService::setStopped()
{
    const bool changed = !stopped_ && track_ > 0;
    stopped_ = true;
    info_.playing = false;
    positionBaseSeconds_ = 0.0;
    sincePositionBase_.start();
    if (changed)
        announce({QStringLiteral("PlaybackStatus")});
}

void NowPlayingService::setPlaying(bool playing, double elapsedSeconds)
{
    const bool changed = playing != info_.playing || (stopped_ && playing);
    stopped_ = stopped_ && !playing;
    positionBaseSeconds_ = elapsedSeconds;
    sincePositionBase_.start();
    info_.playing = playing;
    if (changed)
        announce({QStringLiteral("PlaybackStatus")});
}

void NowPlayingService::setElapsed(double elapsedSeconds)
{
    positionBaseSeconds_ = elapsedSeconds;
    sincePositionBase_.start();
    sendSeeked();
}

void NowPlayingService::sendSeeked()
{
    if (!isOnBus())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, playerInterface, QStringLiteral("Seeked"));
    signal << positionMicroseconds();
    QDBusConnection(connectionName_).send(signal);
}

void NowPlayingService::setPlaying(bool playing)
{
    if (playing == info_.playing)
        return;
    stopped_ = false;
    positionBaseSeconds_ = static_cast<double>(positionMicroseconds()) / 1e6;
    sincePositionBase_.start();
    info_.playing = playing;
    announce({QStringLiteral("PlaybackStatus")});
}

const NowPlayingInfo &NowPlayingService::nowPlayingInfo() const
{
    return info_;
}

QVariantMap NowPlayingService::metadata() const
{
    if (track_ == 0)
        return {};
    QVariantMap metadata{
        {QStringLiteral("mpris:trackid"),
         QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/melodrift/track/%1").arg(track_)))}};
    if (!info_.title.isEmpty())
        metadata.insert(QStringLiteral("xesam:title"), info_.title);
    if (!info_.artist.isEmpty())
        metadata.insert(QStringLiteral("xesam:artist"), QStringList{info_.artist});
    if (!info_.album.isEmpty())
        metadata.insert(QStringLiteral("xesam:album"), info_.album);
    if (info_.durationSeconds > 0)
        metadata.insert(QStringLiteral("mpris:length"), static_cast<qlonglong>(info_.durationSeconds * 1e6));
    if (!artworkPath_.isEmpty())
        metadata.insert(QStringLiteral("mpris:artUrl"), QUrl::fromLocalFile(artworkPath_).toString());
    return metadata;
}

QString NowPlayingService::playbackStatus() const
{
    if (track_ == 0 || stopped_)
        return QStringLiteral("Stopped");
    return info_.playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

qlonglong NowPlayingService::positionMicroseconds() const
{
    double seconds = positionBaseSeconds_;
    if (info_.playing && sincePositionBase_.isValid())
        seconds += static_cast<double>(sincePositionBase_.elapsed()) / 1000.0;
    if (info_.durationSeconds > 0)
        seconds = std::min(seconds, info_.durationSeconds);
    return static_cast<qlonglong>(std::max(seconds, 0.0) * 1e6);
}

bool NowPlayingService::canRaise() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&NowPlayingService::raiseRequested));
}

QString NowPlayingService::artworkPath() const
{
    return artworkPath_;
}

void NowPlayingService::receiveRemoteControl(RemoteControlSubtype subtype)
{
    emit remoteControlReceived(subtype);
}

void NowPlayingService::raise()
{
    emit raiseRequested();
}

void NowPlayingService::reportUnavailable(const QString &reason)
{
    if (reportedUnavailable_)
        return;
    reportedUnavailable_ = true;
    foundation::Log::write(QStringLiteral("No remote controls: %1").arg(reason));
}

// The cover's file is written by the worker, after every earlier cover was written or removed; the
// desktop is given its name only once it is there.
void NowPlayingService::cacheArtwork(const QImage &artwork)
{
    const QPointer<NowPlayingService> self(this);
    const int track = track_;
    const int request = ++artworkFiles_->latest;
    artworkWorker_->enqueue([self, track, request, artwork, files = artworkFiles_] {
        if (files->latest.load() != request)
            return; // another cover, or another song, was asked for since
        const QString path = writeArtworkFile(artwork);
        if (!path.isEmpty())
            files->written.insert(path);
        foundation::Dispatch::toMain([self, track, path] {
            if (self)
                self->adoptArtwork(track, path);
        });
    });
}

// A cover that arrives after the next song was published belongs to no song any more. The worker
// wrote the covers in the order they were asked for, so the one adopted last is the newest.
void NowPlayingService::adoptArtwork(int track, const QString &path)
{
    if (path.isEmpty())
        return;
    if (track != track_) {
        removeArtworkFile(path);
        return;
    }
    const QString previous = std::exchange(artworkPath_, path);
    announce({QStringLiteral("Metadata")});
    removeArtworkFile(previous);
}

// Only a file that the desktop is no longer given goes.
void NowPlayingService::removeArtworkFile(const QString &path)
{
    if (path.isEmpty())
        return;
    artworkWorker_->enqueue([path, files = artworkFiles_] {
        QFile::remove(path);
        files->written.erase(path);
    });
}

void NowPlayingService::announce(const QStringList &properties)
{
    if (!isOnBus())
        return;
    QVariantMap changed;
    for (const QString &property : properties) {
        if (property == u"Metadata")
            changed.insert(property, metadata());
        else if (property == u"PlaybackStatus")
            changed.insert(property, playbackStatus());
        else
            changed.insert(property, hasSong());
    }
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, kPropertiesInterface,
                                                     QStringLiteral("PropertiesChanged"));
    signal << playerInterface << changed << QStringList();
    QDBusConnection(connectionName_).send(signal);
}

} // namespace media
