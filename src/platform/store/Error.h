#pragma once

#include <QString>
#include <QVariantMap>

namespace store {

// What went wrong in the store: a code, a readable message and details (the file, the engine's own
// code and message) for the log.
class Error {
public:
    enum class Code {
        None,
        InvalidModel,      // the model description contradicts itself
        CannotOpen,        // the file cannot be opened or created
        NotAStore,         // a damaged file (also a valid header over damaged pages), or a file that is not a store
        Busy,              // the file is held by another connection for now; it is whole
        IncompatibleModel, // a store written with another model
        InvalidRequest,    // a fetch or count that names unknown entities or keys
        ReadFailed,
        SaveFailed,
    };

    Error() = default;
    Error(Code code, QString message, QVariantMap userInfo = {});

    bool isNull() const { return code_ == Code::None; }
    Code code() const { return code_; }
    QString message() const { return message_; }
    QVariantMap userInfo() const { return userInfo_; }

    // What the engine said (its own message), when it said anything.
    QString reason() const;
    // Whether the disk had no room for what was written (the engine's "full", or the system's "no
    // space", "quota exceeded" or "file too large" under a write).
    bool isOutOfSpace() const;
    // Whether the store refused this change alone (a constraint), while it takes others.
    bool isRefusedChange() const;

    // "Error <code>: <message>", the text a log line shows for the error.
    QString description() const;
    // The details as "{key = value; ...}", keys in order.
    QString userInfoDescription() const;

private:
    Code code_ = Code::None;
    QString message_;
    QVariantMap userInfo_;
};

} // namespace store
