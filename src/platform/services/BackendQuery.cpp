/*
 * Runs a read-only query of one backend class. url builds the address from the service's base, the
 * class name and the order key. findObjectsInBackground sends it with the two key headers, parses
 * the body on the background queue with objectsFromAnswer, and hands the objects or a BackendError
 * back on the main thread. A shared QueryRun carries the caller's block, its context and a
 * cancelled flag across those threads. This lets the returned handle, or the context's
 * destruction, stop the block at any stage.
 */
#include "services/BackendQuery.h"

#include "foundation/Dispatch.h"
#include "net/HttpClient.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QUrlQuery>

#include <atomic>
#include <memory>

namespace services {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("services", text);
}

// What one running query shares between the main thread and the background queue; the context
// and the block are touched on the main thread only.
struct QueryRun {
    // Becomes null once the context object is destroyed; hadContext tells that case apart from a
    // query started without a context.
    QPointer<QObject> context;
    bool hadContext = false;
    // Set through the handle and read in finish; it is atomic because the run is shared across
    // threads.
    std::atomic_bool cancelled = false;
    BackendQuery::ResultBlock block;

    void finish(const QList<BackendObject> &objects, const std::optional<BackendError> &error)
    {
        // Drops the result if the query was cancelled, if a given context has been destroyed, or
        // if the block has already run.
        if (cancelled || (hadContext && !context) || !block)
            return;
        // Moving the block out and clearing it makes the call one-shot even if finish is reached
        // again, and releases the block's captures after it returns.
        const BackendQuery::ResultBlock once = std::move(block);
        block = nullptr;
        once(objects, error);
    }
};

void finishLater(const std::shared_ptr<QueryRun> &run, const BackendError &error)
{
    // Posting to the main thread, even for an error known at once, means the block never runs
    // inside findObjectsInBackground, only after that call has returned.
    foundation::Dispatch::toMain([run, error] { run->finish({}, error); });
}

} // namespace

BackendQuery::BackendQuery(QString className, const BackendService &service, net::HttpClient &client)
    : className_(std::move(className))
    , service_(service)
    , client_(&client)
{
}

void BackendQuery::orderByAscending(const QString &key)
{
    orderKey_ = key;
}

QUrl BackendQuery::url() const
{
    const QUrl base = service_.baseURL();
    if (base.isEmpty())
        return {};
    QUrl url = base.resolved(QUrl(QStringLiteral("classes/")));
    // The class name is percent-encoded as a single segment and appended to the already encoded
    // path in tolerant mode. So "My/Class" becomes "classes/My%2FClass" rather than two segments.
    url.setPath(url.path(QUrl::FullyEncoded) + QString::fromLatin1(QUrl::toPercentEncoding(className_)),
                QUrl::TolerantMode);
    if (!orderKey_.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("order"), QString::fromLatin1(QUrl::toPercentEncoding(orderKey_)));
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url;
}

net::RequestHandle BackendQuery::findObjectsInBackground(QObject *context, ResultBlock block) const
{
    auto run = std::make_shared<QueryRun>();
    run->context = context;
    run->hadContext = context != nullptr;
    run->block = std::move(block);
    // Cancels only the run; this handle is returned on the path where no transfer starts.
    const net::RequestHandle stopRun([run] { run->cancelled = true; });

    const QUrl address = url();
    // Any missing piece fails with NotConfigured before anything is sent, so no request goes out
    // without its keys.
    if (address.isEmpty() || !service_.isConfigured() || className_.isEmpty()) {
        finishLater(run, BackendError(BackendError::Kind::NotConfigured, className_,
                                      tr("The backend service has no address, application id or client key.")));
        return stopRun;
    }
    // Copied so that the callbacks never refer to this query, which may be gone before the answer
    // arrives.
    const QString className = className_;
    const net::HttpClient::Headers headers{{applicationIdHeader, service_.applicationId().toUtf8()},
                                           {clientKeyHeader, service_.clientKey().toUtf8()}};
    const net::RequestHandle transfer = client_->get(
        address, headers, context,
        [run, className](const net::Response &response) {
            // Parsing moves off the main thread with only the body captured. The run travels
            // along, so a cancellation made meanwhile is still seen in finish.
            foundation::Dispatch::toBackground([run, className, body = response.body] {
                Answer answer = objectsFromAnswer(className, body);
                foundation::Dispatch::toMain([run, answer = std::move(answer)] {
                    if (const auto *objects = std::get_if<QList<BackendObject>>(&answer))
                        run->finish(*objects, std::nullopt);
                    else
                        run->finish({}, std::get<BackendError>(answer));
                });
            });
        },
        [run, className](const net::Error &error) { run->finish({}, BackendError::fromRequest(className, error)); });
    // This handle both marks the run cancelled, so a result already on its way is dropped, and
    // stops the transfer.
    return net::RequestHandle([run, transfer] {
        run->cancelled = true;
        transfer.cancel();
    });
}

BackendQuery::Answer BackendQuery::objectsFromAnswer(const QString &className, const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // The message carries the parser's reason and the byte offset where it stopped.
    if (parseError.error != QJsonParseError::NoError)
        return BackendError(BackendError::Kind::BadAnswer, className,
                            tr("The backend's answer is not valid JSON (%1 at offset %2).")
                                .arg(parseError.errorString())
                                .arg(parseError.offset));
    // An answer that is not an object, such as a top-level array, fails here, as does one whose
    // "results" is missing or not an array.
    const QJsonValue results = document.object().value(QStringLiteral("results"));
    if (!document.isObject() || !results.isArray())
        return BackendError(BackendError::Kind::BadAnswer, className,
                            tr("The backend's answer holds no \"results\" list."));
    QList<BackendObject> objects;
    const QJsonArray list = results.toArray();
    objects.reserve(list.size());
    // One non-object entry rejects the whole answer instead of returning the rest. An empty
    // "results" list gives an empty list and no error.
    for (const QJsonValue &entry : list) {
        if (!entry.isObject())
            return BackendError(BackendError::Kind::BadAnswer, className,
                                tr("The backend's \"results\" list holds something other than objects."));
        objects.append(BackendObject(entry.toObject()));
    }
    return objects;
}

} // namespace services
