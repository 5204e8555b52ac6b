/*
 * Imitates a backend's class-query endpoint: every request goes to answer, which accepts only GETs
 * under /parse/classes/ carrying the stored application id and client key, and returns a canned
 * response set for the class or its stored objects sorted by the order parameter. configure points
 * a BackendService at it with matching credentials.
 */
#include "support/FakeBackendServer.h"

#include "services/BackendService.h"

#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace testsupport {

namespace {
const QString classesPath = QStringLiteral("/parse/classes/");

FakeResponse json(const QJsonObject &object, int status = 200)
{
    return FakeResponse::text(QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json; charset=utf-8",
                              status);
}

QString classOf(const FakeRequest &request)
{
    // The text after /parse/classes/, percent-decoded: /parse/classes/My%20Class gives My Class;
    // callers check the prefix first.
    return QUrl::fromPercentEncoding(request.path.mid(classesPath.size()).toUtf8());
}
} // namespace

FakeBackendServer::FakeBackendServer(QByteArray applicationId, QByteArray clientKey, quint16 port)
    : applicationId_(std::move(applicationId))
    , clientKey_(std::move(clientKey))
    , http_(port)
{
    http_.setFallback([this](const FakeRequest &request) { return answer(request); });
}

QString FakeBackendServer::baseAddress() const
{
    return http_.baseAddress() + QStringLiteral("parse/");
}

void FakeBackendServer::configure(services::BackendService &service) const
{
    service.setApplicationId(QString::fromUtf8(applicationId_), QString::fromUtf8(clientKey_));
    service.setBaseURL(QUrl(baseAddress()));
}

int FakeBackendServer::queryCount(const QString &className) const
{
    int count = 0;
    // Counts every recorded request for the class, whatever its method or credentials.
    for (const FakeRequest &request : http_.requests())
        count += request.path.startsWith(classesPath) && classOf(request) == className ? 1 : 0;
    return count;
}

FakeResponse FakeBackendServer::answer(const FakeRequest &request) const
{
    // A wrong method or path gives 404 before the credentials are looked at; a mismatch then gives
    // 401.
    if (request.method != "GET" || !request.path.startsWith(classesPath))
        return json({{"code", 404}, {"error", "not found"}}, 404);
    if (request.headers.value("x-parse-application-id") != applicationId_
        || request.headers.value("x-parse-client-key") != clientKey_)
        return json({{"error", "unauthorized"}}, 401);
    const QString className = classOf(request);
    // A canned answer wins over stored objects and is sent without ordering.
    if (answers_.contains(className))
        return answers_.value(className);
    const QString order = QUrlQuery(QString::fromUtf8(request.query)).queryItemValue("order", QUrl::FullyDecoded);
    // An unknown class answers {"results":[]}.
    return json({{"results", ordered(classes_.value(className), order)}});
}

QJsonArray FakeBackendServer::ordered(QJsonArray objects, const QString &order) const
{
    if (order.isEmpty())
        return objects;
    // "-score" sorts by score descending: scores 3, 1, 2 come back 3, 2, 1. A missing or
    // non-numeric value counts as 0, and stable_sort keeps ties in stored order.
    const bool descending = order.startsWith(QLatin1Char('-'));
    const QString key = descending ? order.mid(1) : order;
    QList<QJsonValue> list(objects.begin(), objects.end());
    std::stable_sort(list.begin(), list.end(), [&](const QJsonValue &a, const QJsonValue &b) {
        const double left = a.toObject().value(key).toDouble();
        const double right = b.toObject().value(key).toDouble();
        return descending ? right < left : left < right;
    });
    QJsonArray sorted;
    for (const QJsonValue &value : list)
        sorted.append(value);
    return sorted;
}

} // namespace testsupport
