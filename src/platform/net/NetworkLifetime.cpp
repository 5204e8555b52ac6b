/*
 * Holds the one running lifetime in a file-level pointer and parents every network manager to a
 * QObject that the lifetime owns, so ending the lifetime deletes every manager made during it.
 */
#include "net/NetworkLifetime.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QtGlobal>

namespace net {

namespace {

// Null outside a lifetime. The constructor and current() both end the process if this pointer is
// in the wrong state.
NetworkLifetime *running = nullptr;

} // namespace

NetworkLifetime::NetworkLifetime()
    : managers_(std::make_unique<QObject>())
{
    if (running)
        qFatal("A network lifetime was made while another one runs.");
    running = this;
}

NetworkLifetime::~NetworkLifetime()
{
    // Each manager aborts its replies and joins its HTTP thread as it is deleted.
    managers_.reset();
    // This is cleared only after the managers are gone, so no manager can be requested while they
    // are being deleted.
    running = nullptr;
}

NetworkLifetime &NetworkLifetime::current()
{
    if (!running)
        qFatal("A network manager was asked for outside the process's network lifetime.");
    return *running;
}

QNetworkAccessManager *NetworkLifetime::sharedManager()
{
    NetworkLifetime &lifetime = current();
    // shared_ is a QPointer, so if the shared manager is deleted elsewhere, it is made again on
    // the next call.
    if (!lifetime.shared_)
        lifetime.shared_ = new QNetworkAccessManager(lifetime.managers_.get());
    return lifetime.shared_;
}

QNetworkAccessManager *NetworkLifetime::newManager()
{
    return new QNetworkAccessManager(current().managers_.get());
}

} // namespace net
