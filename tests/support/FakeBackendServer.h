#pragma once

#include "support/FakeHttpServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace services {
class BackendService;
}

namespace testsupport {

// A backend service on 127.0.0.1 that answers class queries as a self-hosted backend server does:
// GET /parse/classes/<name>?order=<key> ("-key" for descending) with the application id and client
// key in the X-Parse-Application-Id and X-Parse-Client-Key headers. Wrong or missing keys answer 401;
// an unknown class answers an empty list. A class can be given an answer of its own instead.
class FakeBackendServer {
public:
    explicit FakeBackendServer(QByteArray applicationId = "test-application-id",
                               QByteArray clientKey = "test-client-key", quint16 port = 0);

    FakeHttpServer &http() { return http_; }
    const FakeHttpServer &http() const { return http_; }
    QString baseAddress() const; // "http://127.0.0.1:<port>/parse/"
    QByteArray applicationId() const { return applicationId_; }
    QByteArray clientKey() const { return clientKey_; }
    // Points the service at this server with its keys.
    void configure(services::BackendService &service) const;

    // The objects of a class, in any order: the query's order key sorts them (stable for ties).
    void setObjects(const QString &className, const QJsonArray &objects) { classes_.insert(className, objects); }
    // Every query of the class gets this answer instead (500, a page that is not JSON, ...).
    void setAnswer(const QString &className, const FakeResponse &response) { answers_.insert(className, response); }

    // The query lines asked for a class so far.
    int queryCount(const QString &className) const;

private:
    FakeResponse answer(const FakeRequest &request) const;
    QJsonArray ordered(QJsonArray objects, const QString &order) const;

    QByteArray applicationId_;
    QByteArray clientKey_;
    FakeHttpServer http_;
    QHash<QString, QJsonArray> classes_;
    QHash<QString, FakeResponse> answers_;
};

} // namespace testsupport
