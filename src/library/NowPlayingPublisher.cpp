/*
 * Tells the desktop's now-playing service about the player's song at once, and writes the song's
 * texts and PNG cover into the settings on a single background worker. Each publishSong raises a
 * shared generation counter; the queued job and its main-thread follow-up each compare their
 * captured generation with it, so a job superseded by a later song start before it runs writes
 * nothing and sets no artwork. The other publish calls go straight to the service while it still
 * exists. storeColor uses the same worker, so colour and song writes keep their order.
 */
#include "library/NowPlayingPublisher.h"

#include "common/SettingsKeys.h"
#include "foundation/Dispatch.h"
#include "foundation/KeyedArchive.h"
#include "foundation/Settings.h"
#include "graphics/ImageData.h"
#include "media/NowPlayingService.h"

#include <QBuffer>
#include <QImage>

namespace {

const QString kNowPlayingTitle = QStringLiteral("nowPlayingTitle");
const QString kNowPlayingArtist = QStringLiteral("nowPlayingArtist");
const QString kNowPlayingAlbum = QStringLiteral("nowPlayingAlbum");
const QString kNowPlayingArtwork = QStringLiteral("nowPlayingArtwork");

// Returns an empty array when the image is null, the buffer cannot open or PNG encoding fails, so
// a song without a usable cover stores empty artwork data.
QByteArray pngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return png;
}

} // namespace

NowPlayingPublisher::NowPlayingPublisher(foundation::Settings &settings, QObject *parent)
    : QObject(parent)
    , settings_(settings)
    , generation_(std::make_shared<std::atomic<int>>(0))
{
    // One worker: the writes reach the settings file in the order they were asked for.
    writer_.setMaxThreadCount(1);
}

NowPlayingPublisher::~NowPlayingPublisher()
{
    // Blocks until queued settings writes are done, so none runs once the publisher is gone.
    writer_.waitForDone();
}

void NowPlayingPublisher::setService(media::NowPlayingService *service)
{
    service_ = service;
}

media::NowPlayingService *NowPlayingPublisher::service() const
{
    return service_.data();
}

void NowPlayingPublisher::publishSong(const PlayerSong &song, double durationSeconds, double elapsedSeconds,
                                      bool playing)
{
    media::NowPlayingInfo info;
    info.title = song.title;
    info.artist = song.artist;
    info.album = song.album;
    info.durationSeconds = durationSeconds;
    info.elapsedSeconds = elapsedSeconds;
    info.playing = playing;
    media::NowPlayingService *service = service_.data();
    if (service)
        service->setNowPlayingInfo(info);

    // The counter is held by shared_ptr so the main-thread follow-up can still read it after the
    // publisher is destroyed; the QPointer check then drops it.
    const int generation = ++*generation_;
    const std::shared_ptr<std::atomic<int>> latest = generation_;
    const QPointer<NowPlayingPublisher> self(this);
    // The artwork goes to the service set at publish time, and only while it still exists.
    const QPointer<media::NowPlayingService> target(service);
    foundation::Settings *const store = &settings_;
    writer_.start([=] {
        if (latest->load() != generation)
            return; // a later song start has taken over
        const QImage cover = graphics::ImageData::decode(song.albumArt);
        // Encoded before the four keys change, so that they change within microseconds of each other
        // and mostly reach the settings file in one write.
        const QByteArray png = pngOf(cover);
        foundation::Settings &settings = *store;
        settings.setString(kNowPlayingTitle, song.title);
        settings.setString(kNowPlayingArtist, song.artist);
        settings.setString(kNowPlayingAlbum, song.album);
        settings.setData(kNowPlayingArtwork, png);
        foundation::Dispatch::toMain([=] {
            // Checked again on the main thread: a later song may have started while this cover was
            // decoded.
            if (latest->load() != generation || !self)
                return;
            if (target)
                target->setArtwork(cover);
            emit self->artworkPublished();
        });
    });
}

void NowPlayingPublisher::publishPlaying(bool playing, double elapsedSeconds)
{
    // The QPointer is null once the service is destroyed, and then the call is skipped.
    if (service_)
        service_->setPlaying(playing, elapsedSeconds);
}

void NowPlayingPublisher::publishSeek(double elapsedSeconds)
{
    if (service_)
        service_->setElapsed(elapsedSeconds);
}

void NowPlayingPublisher::publishStopped()
{
    if (service_)
        service_->setStopped();
}

void NowPlayingPublisher::publishDuration(double seconds)
{
    if (service_)
        service_->setDuration(seconds);
}

void NowPlayingPublisher::storeColor(const QColor &color)
{
    const QByteArray archive = foundation::KeyedArchive::archiveColor(color);
    // Queued on the same single worker, so it lands after any song writes asked for earlier.
    writer_.start([store = &settings_, archive] { store->setValue(settingsKeys::myColor, archive); });
}

void NowPlayingPublisher::waitForWrites()
{
    writer_.waitForDone();
}
