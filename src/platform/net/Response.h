#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace net {

// What came back from a successful GET.
struct Response {
    int status = 0;
    QString contentType; // the media type only, lower case ("text/html"); empty when none was declared
    QUrl url;            // the address finally answered, after redirects
    QByteArray body;
};

} // namespace net
