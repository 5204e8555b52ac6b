#pragma once

#include <QString>

namespace net {

// Why a request, download or image load did not succeed, with a text fit to show the user.
class Error {
public:
    enum class Kind {
        UnsupportedAddress, // not an http or https address; nothing was sent
        Transport,          // connection refused, reset, time-out, TLS ...
        HttpStatus,         // a status outside 200-299
        ContentType,        // a content type the caller does not accept
        BadBody,            // a body that cannot be decoded as the caller asked
        TooLarge,           // an answer larger than the client accepts; the transfer was stopped
        Cancelled,
        File,               // a local file could not be written or moved into place
        WrongThread,        // a synchronous read asked for on the main thread
    };

    Error(Kind kind, QString description, int httpStatus = 0);

    Kind kind() const { return kind_; }
    QString description() const { return description_; }
    // The HTTP status of the answer, 0 when none arrived.
    int httpStatus() const { return httpStatus_; }

private:
    Kind kind_;
    QString description_;
    int httpStatus_;
};

} // namespace net
