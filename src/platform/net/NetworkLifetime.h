#pragma once

#include <QPointer>

#include <memory>

class QNetworkAccessManager;
class QObject;

namespace net {

// The span in which the main thread's network managers exist. A manager runs its connections on
// an HTTP thread of its own; left to the application object, it would still be there while the
// application object is taken apart, and a socket event that its thread dispatches then (a
// connection closing) reaches an application that is half gone. So the process entry makes one
// lifetime right after the application object and lets it go before that object: at its end every
// manager made in it is deleted, its replies are aborted and its thread is stopped and joined.
//
// One lifetime at a time, made, used and ended on the main thread. Asking for a manager while no
// lifetime exists is a fault of the program: it ends the process with a message saying so.
class NetworkLifetime {
public:
    NetworkLifetime();
    ~NetworkLifetime();
    NetworkLifetime(const NetworkLifetime &) = delete;
    NetworkLifetime &operator=(const NetworkLifetime &) = delete;

    // The manager that the main thread's downloads and streams share; made on first use.
    static QNetworkAccessManager *sharedManager();
    // A manager for one client, which may delete it; any left go with the lifetime.
    static QNetworkAccessManager *newManager();

private:
    static NetworkLifetime &current();

    std::unique_ptr<QObject> managers_; // the parent of every manager made in this lifetime
    QPointer<QNetworkAccessManager> shared_;
};

} // namespace net
