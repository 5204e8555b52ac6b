/*
 * Wraps one use of a sqlite3 prepared statement. Callers bind parameters, call step until it
 * answers Done or Failed, and read columns of each Row. The object is move-only, and release runs
 * on destruction or move-assignment. A cached statement is reset, its bindings cleared and handed
 * back to its SqliteDatabase; any other statement is finalized. Step results other than row and
 * done are reported to the database through noteFailure.
 */
#include "store/SqliteStatement.h"

#include "store/SqliteDatabase.h"

#include <sqlite3.h>

namespace store {

SqliteStatement::SqliteStatement(SqliteDatabase *database, sqlite3_stmt *statement, bool cached)
    : database_(database), statement_(statement), cached_(cached)
{
}

// The moved-from object keeps a null statement, so its own release does nothing and the statement
// is not handed back or finalized twice.
SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : database_(std::exchange(other.database_, nullptr)),
      statement_(std::exchange(other.statement_, nullptr)),
      cached_(other.cached_)
{
}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        // Gives up the statement this object already holds before taking over the other's.
        release();
        database_ = std::exchange(other.database_, nullptr);
        statement_ = std::exchange(other.statement_, nullptr);
        cached_ = other.cached_;
    }
    return *this;
}

SqliteStatement::~SqliteStatement()
{
    release();
}

void SqliteStatement::release()
{
    if (!statement_)
        return;
    // Resetting and clearing first means the next user starts before the first row with every
    // parameter NULL.
    if (cached_) {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        database_->giveBack(statement_);
    } else {
        sqlite3_finalize(statement_);
    }
    statement_ = nullptr;
    database_ = nullptr;
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        bindNull(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        bindText(index, value.toString());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // An empty array binds a zero-length blob rather than NULL, which keeps empty data apart
        // from missing data.
        if (bytes.isEmpty())
            sqlite3_bind_zeroblob(statement_, index, 0);
        else
            sqlite3_bind_blob64(statement_, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        // Every other type, bool and double included, is bound as whatever toLongLong gives.
        bindInt64(index, value.toLongLong());
        return;
    }
}

void SqliteStatement::bindInt64(int index, qint64 value)
{
    sqlite3_bind_int64(statement_, index, value);
}

void SqliteStatement::bindText(int index, const QString &text)
{
    if (text.isNull()) {
        bindNull(index);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // The empty literal stands in for a null data pointer, so an empty QString binds as empty text
    // and not NULL. SQLITE_TRANSIENT makes sqlite copy the bytes before utf8 goes away.
    sqlite3_bind_text64(statement_, index, utf8.constData() ? utf8.constData() : "", sqlite3_uint64(utf8.size()),
                        SQLITE_TRANSIENT, SQLITE_UTF8);
}

void SqliteStatement::bindNull(int index)
{
    sqlite3_bind_null(statement_, index);
}

SqliteStatement::Step SqliteStatement::step()
{
    const int rc = sqlite3_step(statement_);
    switch (rc) {
    case SQLITE_ROW: return Step::Row;
    case SQLITE_DONE: return Step::Done;
    default:
        // A default-constructed or moved-from object has no database, so its failure is only
        // returned.
        if (database_)
            database_->noteFailure(rc);
        return Step::Failed;
    }
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

qint64 SqliteStatement::int64(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

QString SqliteStatement::text(int column) const
{
    // NULL is tested first so it maps to a null QString, while a zero-byte text below becomes an
    // empty but non-null one.
    if (isNull(column))
        return QString();
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    if (size == 0)
        return QStringLiteral("");
    return QString::fromUtf8(bytes, size);
}

std::string SqliteStatement::utf8String(int column) const
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement_, column));
    // A NULL column gives a null text pointer and so an empty string. The byte count is read after
    // the text, so it counts the UTF-8 form just fetched.
    return bytes ? std::string(bytes, std::size_t(sqlite3_column_bytes(statement_, column))) : std::string();
}

QByteArray SqliteStatement::blob(int column) const
{
    if (isNull(column))
        return QByteArray();
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    // A zero-length blob can come back as a null pointer; the empty literal keeps the result an
    // empty, non-null array.
    return QByteArray(bytes ? bytes : "", size);
}

QVariant SqliteStatement::value(int column) const
{
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(statement_, column)));
    case SQLITE_TEXT: return QVariant(text(column));
    case SQLITE_BLOB: return QVariant(blob(column));
    default: return QVariant(sqlite3_column_double(statement_, column));
    }
}

} // namespace store
