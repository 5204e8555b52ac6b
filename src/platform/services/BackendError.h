#pragma once

#include "net/Error.h"

#include <QString>
#include <QVariantMap>

namespace services {

// Why a backend query found nothing: the request's failure, or an answer that is not a list of
// objects, with the class it asked for.
class BackendError {
public:
    enum class Kind {
        NotConfigured, // no server address, application id or client key; nothing was sent
        Request,       // refused, timed out, or a status outside 200-299 (401 for wrong keys)
        BadAnswer,     // not JSON, or no "results" list of objects
    };

    BackendError(Kind kind, QString className, QString description, int httpStatus = 0);
    static BackendError fromRequest(const QString &className, const net::Error &error);

    Kind kind() const { return kind_; }
    QString className() const { return className_; }
    QString description() const { return description_; }
    int httpStatus() const { return httpStatus_; }
    // What a log line shows beside the description: the class, and the HTTP status when one came.
    QVariantMap userInfo() const;
    // userInfo as "{key: value, ...}", keys in order.
    QString userInfoText() const;

private:
    Kind kind_;
    QString className_;
    QString description_;
    int httpStatus_;
};

} // namespace services
