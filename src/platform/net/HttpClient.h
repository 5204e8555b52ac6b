#pragma once

#include "net/Error.h"
#include "net/RequestHandle.h"
#include "net/Response.h"
#include "net/SyncResult.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace foundation {
class Settings;
}

class QJsonDocument;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace net {

// HTTP GETs over one network manager on the main thread, within the process's NetworkLifetime.
// The asynchronous operations are started on the main thread and call back there, exactly once
// each: success or failure. When a context object is given and goes away first, the transfer stops
// and neither callback runs; a cancelled request does not call back either. Only http and https
// addresses are fetched; any other address fails at once, without a connection. An answer larger
// than the cap (the settings key below, 8 MiB unless set) is stopped as soon as it is known to be
// too large (its declared length, else the bytes received so far) and fails with
// Error::Kind::TooLarge.
class HttpClient {
public:
    // Integer, bytes; 0 or absent for the default.
    inline static const QString maximumAnswerBytesSettingsKey = QStringLiteral("maximumAnswerBytes");
    static constexpr qint64 defaultMaximumAnswerBytes = 8 * 1024 * 1024;
    // The cap in force now in the given settings, read at each request.
    static qint64 maximumAnswerBytes(const foundation::Settings &settings);

    using JsonSuccess = std::function<void(const QJsonDocument &json)>;
    using ResponseSuccess = std::function<void(const Response &response)>;
    using Failure = std::function<void(const Error &error)>;

    // The content types a JSON operation accepts unless the caller replaces them.
    static QStringList defaultJsonContentTypes();

    // The cap is read from the given settings, which outlive the client.
    explicit HttpClient(const foundation::Settings &settings);
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // A JSON request: fails for a transport error, a status outside 200-299, a media type outside
    // acceptableContentTypes (compared without parameters such as "; charset=UTF-8") or a body
    // that is not a JSON object or array.
    RequestHandle getJson(const QUrl &url, const QStringList &acceptableContentTypes, QObject *context,
                          JsonSuccess onSuccess, Failure onFailure);
    // The raw bytes of any content type (web pages, images); fails for a transport error or a
    // status outside 200-299.
    RequestHandle get(const QUrl &url, QObject *context, ResponseSuccess onSuccess, Failure onFailure);
    // The same with request headers of the caller's (name, value) sent along.
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    RequestHandle get(const QUrl &url, const Headers &headers, QObject *context, ResponseSuccess onSuccess,
                      Failure onFailure);

    // Reads the whole answer on the calling thread, which must not be the main thread (the main
    // thread would need a nested event loop): there it fails at once with Error::Kind::WrongThread.
    // The cap is the one in force in the given settings.
    static SyncResult getSynchronously(const foundation::Settings &settings, const QUrl &url, int timeoutMs = 30000);

    // Inactivity time-out of every transfer this client starts.
    void setTransferTimeout(int milliseconds) { transferTimeoutMs_ = milliseconds; }

    // Why the address cannot be fetched, or nothing when it can.
    static std::optional<Error> checkAddress(const QUrl &url);
    // "text/html; charset=UTF-8" -> "text/html".
    static QString mediaType(const QByteArray &contentTypeHeader);

private:
    RequestHandle start(const QUrl &url, const Headers &headers, QObject *context,
                        std::function<void(QNetworkReply *)> finished, Failure onFailure);

    QNetworkAccessManager *manager();

    // Made on first use, on the main thread, in the network lifetime, which may end before a
    // client held in a static goes.
    const foundation::Settings &settings_;
    QPointer<QNetworkAccessManager> manager_;
    int transferTimeoutMs_ = 60000;
};

// Helpers the other network classes share.
namespace detail {
// The network manager that the main thread's downloads and streams share (NetworkLifetime).
QNetworkAccessManager *mainManager();
QNetworkRequest makeRequest(const QUrl &url, int transferTimeoutMs);
// The failure of a finished reply (transport error or status outside 200-299), or nothing.
std::optional<Error> replyFailure(QNetworkReply *reply);
Response responseOf(QNetworkReply *reply, QByteArray body);
// Delivers a failure on the next turn of the main loop, so that callers always hear asynchronously.
void failLater(QObject *context, const Error &error, const std::function<void(const Error &)> &onFailure);
} // namespace detail

} // namespace net
