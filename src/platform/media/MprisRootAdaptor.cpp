/*
 * Answers the MPRIS root interface with fixed identity values, one URI scheme and one MIME type,
 * and hands Raise to the service.
 */
#include "media/MprisRootAdaptor.h"

#include "media/NowPlayingService.h"

namespace media {

MprisRootAdaptor::MprisRootAdaptor(NowPlayingService *service)
    : QDBusAbstractAdaptor(service)
    , service_(service)
{
}

bool MprisRootAdaptor::canQuit() const
{
    return false;
}

bool MprisRootAdaptor::canRaise() const
{
    // True only while something is connected to the service's raiseRequested signal, which is all
    // Raise emits.
    return service_->canRaise();
}

bool MprisRootAdaptor::hasTrackList() const
{
    return false;
}

QString MprisRootAdaptor::identity() const
{
    return QStringLiteral("Melodrift");
}

QString MprisRootAdaptor::desktopEntry() const
{
    return QStringLiteral("melodrift");
}

QStringList MprisRootAdaptor::supportedUriSchemes() const
{
    return {QStringLiteral("file")};
}

QStringList MprisRootAdaptor::supportedMimeTypes() const
{
    return {QStringLiteral("audio/mpeg")};
}

void MprisRootAdaptor::Raise()
{
    service_->raise();
}

void MprisRootAdaptor::Quit()
{
}

} // namespace media
