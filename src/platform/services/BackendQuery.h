#pragma once

#include "net/RequestHandle.h"
#include "services/BackendError.h"
#include "services/BackendObject.h"
#include "services/BackendService.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

class QObject;

namespace net {
class HttpClient;
}

namespace services {

// A read-only query of one class of the backend service, ordered by a key:
// GET <base>classes/<class>?order=<key>, with the application id and the client key in two request
// headers, answered by {"results": [{...}, ...]} in the order asked for.
class BackendQuery {
public:
    // Objects in the order the server gave them, or why there are none.
    using ResultBlock = std::function<void(const QList<BackendObject> &objects, const std::optional<BackendError> &error)>;
    using Answer = std::variant<QList<BackendObject>, BackendError>;

    static inline const QByteArray applicationIdHeader = QByteArrayLiteral("X-Parse-Application-Id");
    static inline const QByteArray clientKeyHeader = QByteArrayLiteral("X-Parse-Client-Key");

    // Takes the service's configuration as it is now; asks through the client, which outlives the
    // query's transfer.
    BackendQuery(QString className, const BackendService &service, net::HttpClient &client);

    QString className() const { return className_; }
    void orderByAscending(const QString &key);
    // The class name is escaped as one path segment and the key as a query value.
    QUrl url() const;

    // Main thread. The transfer runs on the network's own thread and the answer is read on the
    // background queue; the block then runs on the main thread, exactly once, unless the handle
    // cancels the query first or the context object goes away first (then it never runs).
    net::RequestHandle findObjectsInBackground(QObject *context, ResultBlock block) const;

    // Reads an answer's body: a JSON object whose "results" is a list of objects.
    static Answer objectsFromAnswer(const QString &className, const QByteArray &body);

private:
    QString className_;
    QString orderKey_;
    BackendService service_;
    net::HttpClient *client_;
};

} // namespace services
