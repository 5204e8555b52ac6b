/*
 * Holds a store error's code, message and detail map, and classifies a failure by reading codes
 * back out of the details. The details carry the engine's extended result code under "sqliteCode"
 * and the system errno under "systemErrno". Masking with 0xff reduces an extended code to its
 * primary code before it is compared.
 */
#include "store/Error.h"

#include <QStringList>

#include <sqlite3.h>

#include <cerrno>

namespace store {

namespace {
// Gives the enumerator's own name for log text. A value outside the enum falls past the switch and
// yields an empty string.
QString codeName(Error::Code code)
{
    switch (code) {
    case Error::Code::None: return QStringLiteral("None");
    case Error::Code::InvalidModel: return QStringLiteral("InvalidModel");
    case Error::Code::CannotOpen: return QStringLiteral("CannotOpen");
    case Error::Code::NotAStore: return QStringLiteral("NotAStore");
    case Error::Code::Busy: return QStringLiteral("Busy");
    case Error::Code::IncompatibleModel: return QStringLiteral("IncompatibleModel");
    case Error::Code::InvalidRequest: return QStringLiteral("InvalidRequest");
    case Error::Code::ReadFailed: return QStringLiteral("ReadFailed");
    case Error::Code::SaveFailed: return QStringLiteral("SaveFailed");
    }
    return QString();
}
} // namespace

Error::Error(Code code, QString message, QVariantMap userInfo)
    : code_(code), message_(std::move(message)), userInfo_(std::move(userInfo))
{
}

QString Error::reason() const
{
    return userInfo_.value(QStringLiteral("reason")).toString();
}

bool Error::isOutOfSpace() const
{
    // A missing key reads as 0, which is neither code, so it never counts as out of space. For
    // example, an extended I/O write code masks to SQLITE_IOERR, and paired with errno ENOSPC it
    // counts as out of space.
    const int engine = userInfo_.value(QStringLiteral("sqliteCode")).toInt() & 0xff;
    const int system = userInfo_.value(QStringLiteral("systemErrno")).toInt();
    return engine == SQLITE_FULL || (engine == SQLITE_IOERR && (system == ENOSPC || system == EDQUOT || system == EFBIG));
}

bool Error::isRefusedChange() const
{
    // Any extended constraint code, such as a unique or foreign-key failure, masks to
    // SQLITE_CONSTRAINT.
    return (userInfo_.value(QStringLiteral("sqliteCode")).toInt() & 0xff) == SQLITE_CONSTRAINT;
}

QString Error::description() const
{
    return QStringLiteral("Error %1: %2").arg(codeName(code_), message_);
}

QString Error::userInfoDescription() const
{
    QStringList parts;
    // QVariantMap iterates in key order, which gives the sorted output. A value with no text
    // conversion shows as empty.
    for (auto it = userInfo_.cbegin(); it != userInfo_.cend(); ++it)
        parts << QStringLiteral("%1 = %2").arg(it.key(), it.value().toString());
    return QStringLiteral("{") + parts.join(QStringLiteral("; ")) + QStringLiteral("}");
}

} // namespace store
