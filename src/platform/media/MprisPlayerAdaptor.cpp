/*
 * Exposes the MPRIS player interface on top of NowPlayingService: property reads return the
 * service's status, metadata, position and whether a song was published, and six of the slots each
 * pass one RemoteControlSubtype to receiveRemoteControl, which re-emits it as
 * remoteControlReceived.
 */
#include "media/MprisPlayerAdaptor.h"

#include "media/NowPlayingService.h"

namespace media {

MprisPlayerAdaptor::MprisPlayerAdaptor(NowPlayingService *service)
    : QDBusAbstractAdaptor(service)
    , service_(service)
{
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return service_->playbackStatus();
}

double MprisPlayerAdaptor::rate() const
{
    // Read for Rate, MinimumRate and MaximumRate alike, so the desktop sees one fixed speed.
    return 1.0;
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return service_->metadata();
}

double MprisPlayerAdaptor::volume() const
{
    return 1.0;
}

qlonglong MprisPlayerAdaptor::position() const
{
    // The last reported position plus the time since, while playing, capped at the duration.
    return service_->positionMicroseconds();
}

bool MprisPlayerAdaptor::canControl() const
{
    return true;
}

bool MprisPlayerAdaptor::hasSong() const
{
    // True once a first song was published; it answers CanGoNext, CanGoPrevious, CanPlay and
    // CanPause together.
    return service_->hasSong();
}

bool MprisPlayerAdaptor::canSeek() const
{
    // Stays false, and Seek, SetPosition and OpenUri below do nothing.
    return false;
}

void MprisPlayerAdaptor::Play()
{
    service_->receiveRemoteControl(RemoteControlSubtype::Play);
}

void MprisPlayerAdaptor::Pause()
{
    service_->receiveRemoteControl(RemoteControlSubtype::Pause);
}

void MprisPlayerAdaptor::PlayPause()
{
    service_->receiveRemoteControl(RemoteControlSubtype::TogglePlayPause);
}

void MprisPlayerAdaptor::Next()
{
    service_->receiveRemoteControl(RemoteControlSubtype::NextTrack);
}

void MprisPlayerAdaptor::Previous()
{
    service_->receiveRemoteControl(RemoteControlSubtype::PreviousTrack);
}

void MprisPlayerAdaptor::Stop()
{
    service_->receiveRemoteControl(RemoteControlSubtype::Stop);
}

void MprisPlayerAdaptor::Seek(qlonglong)
{
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &, qlonglong)
{
}

void MprisPlayerAdaptor::OpenUri(const QString &)
{
}

} // namespace media
