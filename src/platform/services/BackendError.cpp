/*
 * Builds and describes the error a backend query reports. fromRequest sorts a transfer failure
 * into a kind. userInfo and userInfoText turn the class name and HTTP status into what a log line
 * shows beside the description.
 */
#include "services/BackendError.h"

#include <QStringList>

namespace services {

BackendError::BackendError(Kind kind, QString className, QString description, int httpStatus)
    : kind_(kind)
    , className_(std::move(className))
    , description_(std::move(description))
    , httpStatus_(httpStatus)
{
}

BackendError BackendError::fromRequest(const QString &className, const net::Error &error)
{
    // An address the network layer cannot send to is reported like a missing configuration. Every
    // other transfer failure becomes a Request error.
    const Kind kind = error.kind() == net::Error::Kind::UnsupportedAddress ? Kind::NotConfigured : Kind::Request;
    return BackendError(kind, className, error.description(), error.httpStatus());
}

QVariantMap BackendError::userInfo() const
{
    QVariantMap info{{QStringLiteral("className"), className_}};
    // Zero stands for "no HTTP status came", as with a timeout, so the key is left out rather than
    // shown as 0.
    if (httpStatus_ != 0)
        info.insert(QStringLiteral("code"), httpStatus_);
    return info;
}

QString BackendError::userInfoText() const
{
    const QVariantMap info = userInfo();
    QStringList parts;
    // QVariantMap keeps its keys sorted, so "className" always comes before "code". A 404 for
    // class Song gives "{className: Song, code: 404}".
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        parts.append(QStringLiteral("%1: %2").arg(it.key(), it.value().toString()));
    return QStringLiteral("{%1}").arg(parts.join(QStringLiteral(", ")));
}

} // namespace services
