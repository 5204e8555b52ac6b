/*
 * Implements HttpClient's GETs over Qt's network stack. start() checks the address and the thread,
 * sends the request on the client's lazily made manager, arms the size cap and ties the reply's
 * finished signal to one handler that a cancel flag and the context guard can silence. getJson and
 * get layer status and body checks on top through detail::replyFailure and responseOf.
 * getSynchronously runs its own manager and event loop on a worker thread under a deadline timer,
 * and failures found before any request is sent reach callers through failLater.
 */
#include "net/HttpClient.h"

#include "net/NetworkLifetime.h"

#include "foundation/Dispatch.h"
#include "foundation/Settings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace net {

namespace detail {

// The process-wide manager from NetworkLifetime, not the per-client one that manager() makes.
QNetworkAccessManager *mainManager()
{
    return NetworkLifetime::sharedManager();
}

QNetworkRequest makeRequest(const QUrl &url, int transferTimeoutMs)
{
    QNetworkRequest request(url);
    // An inactivity limit: when no data moves for this long, Qt aborts the reply with
    // OperationCanceledError, which replyFailure reads below.
    request.setTransferTimeout(transferTimeoutMs);
    return request;
}

std::optional<Error> replyFailure(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status is checked first, so a 404 is reported as HttpStatus even though reply->error()
    // is set as well; 404 "Not Found" gives "status 404 (Not Found)."
    if (status.isValid()) {
        const int code = status.toInt();
        if (code < 200 || code > 299) {
            const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            return Error(Error::Kind::HttpStatus,
                         QCoreApplication::translate("net", "The server answered with status %1%2.")
                             .arg(code)
                             .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)),
                         code);
        }
    }
    // Aborts by the cap, the deadline, a cancel or a vanished context are handled by the callers
    // before this point, so a cancel with no status is taken to be the transfer time-out.
    if (reply->error() == QNetworkReply::OperationCanceledError && !status.isValid())
        return Error(Error::Kind::Transport, QCoreApplication::translate("net", "The request timed out."));
    // status.toInt() is 0 here when no status arrived.
    if (reply->error() != QNetworkReply::NoError)
        return Error(Error::Kind::Transport, reply->errorString(), status.toInt());
    return std::nullopt;
}

Response responseOf(QNetworkReply *reply, QByteArray body)
{
    Response response;
    // 0 when the reply carries no status.
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.contentType = HttpClient::mediaType(reply->rawHeader("Content-Type"));
    response.url = reply->url();
    response.body = std::move(body);
    return response;
}

void failLater(QObject *context, const Error &error, const std::function<void(const Error &)> &onFailure)
{
    // A null context means the failure is always delivered; a context that was given but is
    // destroyed before the posted call runs leaves the guard null and silences it.
    const bool hadContext = context != nullptr;
    QPointer<QObject> guard(context);
    foundation::Dispatch::toMain([=] {
        if (hadContext && !guard)
            return;
        if (onFailure)
            onFailure(error);
    });
}

} // namespace detail

namespace {

// Stops the reply once it is known to be larger than the cap; answers whether it was.
std::shared_ptr<bool> capAnswer(QNetworkReply *reply, qint64 cap)
{
    auto exceeded = std::make_shared<bool>(false);
    // The reply is the connection's context, so the lambda goes with the reply. total is -1 while
    // unknown, so only received bytes can trip the cap then; with an 8 MiB cap and a declared 10
    // MiB length, the first progress report aborts before the body is read.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap, exceeded](qint64 received, qint64 total) {
        // The flag keeps the abort to one, since progress can still be reported after it.
        if (*exceeded || (received <= cap && total <= cap))
            return;
        *exceeded = true;
        reply->abort();
    });
    return exceeded;
}

Error tooLarge(qint64 cap)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    // A cap of 8388608 reads "8 MiB"; one of 5000000 reads "5000000 bytes".
    const QString size = cap % mebibyte == 0 ? QStringLiteral("%1 MiB").arg(cap / mebibyte)
                                             : QStringLiteral("%1 bytes").arg(cap);
    return Error(Error::Kind::TooLarge,
                 QCoreApplication::translate("net", "The answer is larger than the %1 allowed.").arg(size));
}

std::optional<Error> jsonFailure(const Response &response, const QStringList &acceptable, QJsonDocument *json)
{
    // The list is matched case-insensitively, so a caller's "Application/JSON" still matches the
    // lowercased media type.
    if (!acceptable.contains(response.contentType, Qt::CaseInsensitive)) {
        const QString declared = response.contentType.isEmpty()
                                     ? QCoreApplication::translate("net", "none")
                                     : response.contentType;
        return Error(Error::Kind::ContentType,
                     QCoreApplication::translate("net", "The answer has an unacceptable content type: %1.")
                         .arg(declared),
                     response.status);
    }
    QJsonParseError parseError;
    *json = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Error(Error::Kind::BadBody,
                     QCoreApplication::translate("net", "The answer is not valid JSON (%1 at offset %2).")
                         .arg(parseError.errorString())
                         .arg(parseError.offset),
                     response.status);
    return std::nullopt;
}

} // namespace

QStringList HttpClient::defaultJsonContentTypes()
{
    return {QStringLiteral("application/json"), QStringLiteral("text/json"), QStringLiteral("text/javascript")};
}

HttpClient::HttpClient(const foundation::Settings &settings)
    : settings_(settings)
{
}

HttpClient::~HttpClient()
{
    // The QPointer reads null once the manager has been destroyed elsewhere, and the delete then
    // does nothing.
    delete manager_.data();
}

QNetworkAccessManager *HttpClient::manager()
{
    // Only start() calls this, after its main-thread check, so the manager is always made on the
    // main thread.
    if (!manager_)
        manager_ = NetworkLifetime::newManager();
    return manager_;
}

std::optional<Error> HttpClient::checkAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return Error(Error::Kind::UnsupportedAddress,
                     QCoreApplication::translate("net", "Only http and https addresses can be fetched: \"%1\".")
                         .arg(url.toDisplayString()));
    return std::nullopt;
}

qint64 HttpClient::maximumAnswerBytes(const foundation::Settings &settings)
{
    const qint64 stored = settings.integerForKey(maximumAnswerBytesSettingsKey);
    // Zero, a negative value or an absent key falls back to 8 MiB.
    return stored > 0 ? stored : defaultMaximumAnswerBytes;
}

QString HttpClient::mediaType(const QByteArray &contentTypeHeader)
{
    const qsizetype semicolon = contentTypeHeader.indexOf(';');
    // "Application/JSON ; charset=utf-8" is cut to "Application/JSON ", then trimmed and
    // lowercased to "application/json".
    const QByteArray type = semicolon < 0 ? contentTypeHeader : contentTypeHeader.left(semicolon);
    return QString::fromLatin1(type.trimmed()).toLower();
}

RequestHandle HttpClient::start(const QUrl &url, const Headers &headers, QObject *context,
                                std::function<void(QNetworkReply *)> finished, Failure onFailure)
{
    // The address is checked before the thread; either refusal goes through failLater, so the
    // callback never runs before start() returns.
    if (const std::optional<Error> refused = checkAddress(url)) {
        detail::failLater(context, *refused, onFailure);
        return {};
    }
    if (!foundation::Dispatch::isMainThread()) {
        detail::failLater(context,
                          Error(Error::Kind::WrongThread,
                                QCoreApplication::translate("net", "Requests are started on the main thread.")),
                          onFailure);
        return {};
    }
    QNetworkRequest request = detail::makeRequest(url, transferTimeoutMs_);
    // setRawHeader replaces a header of the same name, so when a name repeats the last pair wins.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = manager()->get(request);
    // The cap is read for each request, so a changed setting applies from the next request on.
    const qint64 cap = maximumAnswerBytes(settings_);
    const std::shared_ptr<bool> exceeded = capAnswer(reply, cap);
    auto cancelled = std::make_shared<bool>(false);
    const bool hadContext = context != nullptr;
    QPointer<QObject> guard(context);
    // Destroying the context aborts the reply; the finished handler then finds the guard null and
    // stays silent.
    if (context)
        QObject::connect(context, &QObject::destroyed, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
        // deleteLater runs on every path, including the silent returns, and takes effect only
        // after this handler, so finished(reply) still gets a live reply.
        reply->deleteLater();
        // Cancel and context are checked before the cap, so a cancelled or orphaned request stays
        // silent even when it was too large.
        if (*cancelled || (hadContext && !guard))
            return;
        if (*exceeded) {
            if (onFailure)
                onFailure(tooLarge(cap));
            return;
        }
        finished(reply);
    });
    QPointer<QNetworkReply> replyGuard(reply);
    // The flag is set before the abort because an abort can emit finished at once, and the handler
    // must already see the cancel; once the reply is gone, only the flag is set.
    return RequestHandle([cancelled, replyGuard] {
        *cancelled = true;
        if (replyGuard)
            replyGuard->abort();
    });
}

RequestHandle HttpClient::getJson(const QUrl &url, const QStringList &acceptableContentTypes, QObject *context,
                                  JsonSuccess onSuccess, Failure onFailure)
{
    return start(
        url, {}, context,
        [=](QNetworkReply *reply) {
            // On failure the body is never read.
            if (const std::optional<Error> failure = detail::replyFailure(reply)) {
                onFailure(*failure);
                return;
            }
            const Response response = detail::responseOf(reply, reply->readAll());
            QJsonDocument json;
            // Order of checks: transport and status, then content type, then JSON parsing.
            if (const std::optional<Error> failure = jsonFailure(response, acceptableContentTypes, &json)) {
                onFailure(*failure);
                return;
            }
            onSuccess(json);
        },
        onFailure);
}

RequestHandle HttpClient::get(const QUrl &url, QObject *context, ResponseSuccess onSuccess, Failure onFailure)
{
    return get(url, {}, context, std::move(onSuccess), std::move(onFailure));
}

RequestHandle HttpClient::get(const QUrl &url, const Headers &headers, QObject *context, ResponseSuccess onSuccess,
                              Failure onFailure)
{
    return start(
        url, headers, context,
        [=](QNetworkReply *reply) {
            if (const std::optional<Error> failure = detail::replyFailure(reply)) {
                onFailure(*failure);
                return;
            }
            onSuccess(detail::responseOf(reply, reply->readAll()));
        },
        onFailure);
}

SyncResult HttpClient::getSynchronously(const foundation::Settings &settings, const QUrl &url, int timeoutMs)
{
    // Blocking here would stall the main thread, which would need a nested event loop to finish
    // the request.
    if (foundation::Dispatch::isMainThread())
        return {std::nullopt,
                Error(Error::Kind::WrongThread,
                      QCoreApplication::translate("net", "A synchronous read was asked for on the main thread."))};
    if (const std::optional<Error> refused = checkAddress(url))
        return {std::nullopt, refused};

    // A manager of this thread's own, since a QObject is used on the thread it lives in and the
    // shared manager lives on the main thread.
    QNetworkAccessManager manager;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    // Declared after the manager, so the reply is destroyed before the manager that made it.
    std::unique_ptr<QNetworkReply> reply(manager.get(detail::makeRequest(url, timeoutMs)));
    const qint64 cap = maximumAnswerBytes(settings);
    const std::shared_ptr<bool> exceeded = capAnswer(reply.get(), cap);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The deadline bounds the whole request, while makeRequest's timeout only bounds inactivity;
    // the abort emits finished, which quits the loop.
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(timeoutMs);
    // A reply that finished before the connection was made has already sent its signal, and exec()
    // would then wait forever.
    if (!reply->isFinished())
        loop.exec();

    // The deadline is tested before the reply's own error, because once a status had arrived,
    // replyFailure would report the abort it caused as some other transport error.
    if (timedOut)
        return {std::nullopt,
                Error(Error::Kind::Transport, QCoreApplication::translate("net", "The request timed out."))};
    if (*exceeded)
        return {std::nullopt, tooLarge(cap)};
    if (const std::optional<Error> failure = detail::replyFailure(reply.get()))
        return {std::nullopt, failure};
    return {detail::responseOf(reply.get(), reply->readAll()), std::nullopt};
}

} // namespace net
