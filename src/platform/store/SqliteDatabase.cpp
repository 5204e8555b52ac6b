/*
 * Wraps one SQLite connection. open configures it and registers store_fold, prepare hands out
 * statements from a cache keyed by SQL text, and failures pass through noteFailure so damage codes
 * reach the damage observer. A cached statement stays in inUse_ until giveBack; a request for the
 * same text while it is held gets a fresh, uncached statement. The destructor finalizes the cached
 * statements, then closes the connection.
 */
#include "store/SqliteDatabase.h"

#include "store/TextFolding.h"

#include <sqlite3.h>

namespace store {

namespace {
// A statement waits up to 10 seconds for a lock before failing with a busy code.
constexpr int kBusyTimeoutMs = 10000;

// fold(text, caseInsensitive, diacriticInsensitive): the searchable form of a text, for the
// insensitive begins-with and contains tests.
void foldFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // A NULL text gives NULL, which the caller's coalesce turns into "not found".
    if (argc != 3 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QString text = QString::fromUtf8(bytes, sqlite3_value_bytes(argv[0]));
    const QByteArray folded =
        foldText(text, sqlite3_value_int(argv[1]) != 0, sqlite3_value_int(argv[2]) != 0).toUtf8();
    // An empty QByteArray may have no data pointer, and "" keeps the result an empty text.
    // SQLITE_TRANSIENT makes SQLite copy the bytes before folded is freed.
    sqlite3_result_text64(context, folded.constData() ? folded.constData() : "", sqlite3_uint64(folded.size()),
                          SQLITE_TRANSIENT, SQLITE_UTF8);
}
} // namespace

SqliteDatabase::SqliteDatabase(QString path) : path_(std::move(path)) {}

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const QString &path, Error *error)
{
    // The object is built before opening so that lastError can read the handle even when opening
    // fails.
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(path));
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &database->db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = database->lastError(Error::Code::CannotOpen, QStringLiteral("The store file could not be opened."));
        return nullptr;
    }
    // Extended codes give finer failure detail; isDamage and lastError mask them with 0xff back to
    // the primary code.
    sqlite3_extended_result_codes(database->db_, 1);
    sqlite3_busy_timeout(database->db_, kBusyTimeoutMs);
    // In WAL mode this keeps the file consistent after a crash; only the last commits before a
    // power loss may be lost, and each commit does not wait for the disk.
    sqlite3_exec(database->db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // Room for the indexes a long list walks (a 100,000-song list's index is a few MB).
    sqlite3_exec(database->db_, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
    // SQLITE_DETERMINISTIC tells the engine that equal arguments always give an equal result.
    sqlite3_create_function_v2(database->db_, "store_fold", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               foldFunction, nullptr, nullptr, nullptr);
    return database;
}

SqliteDatabase::~SqliteDatabase()
{
    for (auto &[sql, statement] : cache_)
        sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
}

bool SqliteDatabase::exec(const QString &sql, Error *error, Error::Code code)
{
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return true;
    noteFailure(rc);
    if (error)
        *error = lastError(code, QStringLiteral("A store statement failed."));
    return false;
}

SqliteStatement SqliteDatabase::prepare(const QString &sql, Error *error)
{
    auto found = cache_.find(sql);
    // A cached statement may still be stepping further up the stack, e.g. a nested fetch with the
    // same text; handing it out again would reset the outer loop.
    if (found != cache_.end() && !inUse_.contains(found->second)) {
        inUse_.insert(found->second);
        return SqliteStatement(this, found->second, true);
    }
    sqlite3_stmt *statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (const int rc =
            sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        rc != SQLITE_OK) {
        noteFailure(rc);
        if (error)
            *error = lastError(Error::Code::InvalidRequest, QStringLiteral("A store query could not be prepared."));
        // sqlite3_finalize on a null statement does nothing.
        sqlite3_finalize(statement);
        return SqliteStatement();
    }
    if (found != cache_.end()) // the cached one is busy further up the stack
        return SqliteStatement(this, statement, false);
    cache_.emplace(sql, statement);
    inUse_.insert(statement);
    return SqliteStatement(this, statement, true);
}

void SqliteDatabase::giveBack(sqlite3_stmt *statement)
{
    inUse_.erase(statement);
}

namespace {
bool isDamage(int resultCode)
{
    // The low byte is the primary code, e.g. SQLITE_CORRUPT_INDEX masks to SQLITE_CORRUPT.
    const int primary = resultCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}
} // namespace

void SqliteDatabase::noteFailure(int resultCode) const
{
    if (isDamage(resultCode) && damageObserver_)
        damageObserver_(lastError(Error::Code::NotAStore, QStringLiteral("The store file is damaged.")));
}

void SqliteDatabase::setLogObserver(LogObserver observer)
{
    logObserver_ = std::move(observer);
    // Installing a WAL hook replaces the engine's automatic checkpoint. The hook always answers
    // SQLITE_OK, so the commit itself is unaffected. It reads logObserver_ on each commit, so a
    // later setLogObserver takes effect at once.
    sqlite3_wal_hook(
        db_,
        [](void *context, sqlite3 *, const char *, int pages) {
            const auto *database = static_cast<const SqliteDatabase *>(context);
            if (database->logObserver_)
                database->logObserver_(pages);
            return SQLITE_OK;
        },
        this);
}

bool SqliteDatabase::checkpoint()
{
    // A passive checkpoint copies only the frames no reader still needs, and returns rather than
    // waiting.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return true;
    noteFailure(rc);
    return false;
}

void SqliteDatabase::resetDatabase(bool on)
{
    sqlite3_db_config(db_, SQLITE_DBCONFIG_RESET_DATABASE, on ? 1 : 0, nullptr);
}

std::optional<QStringList> SqliteDatabase::collect(const QString &sql, const std::function<bool()> &stop, Error *error)
{
    constexpr int stepsBetweenLooks = 4096;
    struct Watch {
        const std::function<bool()> &stop;
    } watch{stop};
    sqlite3_progress_handler(
        db_, stepsBetweenLooks,
        [](void *context) { return static_cast<Watch *>(context)->stop() ? 1 : 0; }, &watch);
    QStringList rows;
    bool failed = false;
    {
        // With a null error here, the error is built below, so a damage code can be reported as
        // NotAStore.
        SqliteStatement statement = prepare(sql, nullptr);
        if (!statement.isValid()) {
            failed = true;
            if (error)
                *error = lastError(isDamage(sqlite3_errcode(db_)) ? Error::Code::NotAStore : Error::Code::ReadFailed,
                                   QStringLiteral("A store statement could not be prepared."));
        } else {
            SqliteStatement::Step step;
            while ((step = statement.step()) == SqliteStatement::Step::Row)
                rows << statement.text(0);
            if (step == SqliteStatement::Step::Failed) {
                failed = true;
                if (error)
                    *error = lastError(isDamage(sqlite3_errcode(db_)) ? Error::Code::NotAStore : Error::Code::ReadFailed,
                                       QStringLiteral("A store statement failed."));
            }
        }
    }
    // The handler holds a pointer to the stack-local watch, so it must be removed before watch
    // goes out of scope.
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    if (failed)
        return std::nullopt;
    return rows;
}

qint64 SqliteDatabase::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(db_);
}

Error SqliteDatabase::lastError(Error::Code code, const QString &what) const
{
    // Without a handle, the code falls back to SQLITE_CANTOPEN and the engine's generic text for
    // it.
    const int rc = db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN;
    const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    // Only an open failure is refined, e.g. SQLITE_BUSY becomes Busy and SQLITE_NOTADB becomes
    // NotAStore.
    if (code == Error::Code::CannotOpen) {
        switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            code = Error::Code::NotAStore;
            break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            code = Error::Code::Busy;
            break;
        default:
            break;
        }
    }
    QVariantMap details{{QStringLiteral("path"), path_},
                        {QStringLiteral("reason"), message},
                        {QStringLiteral("sqliteCode"), rc}};
    // What the system said under a failed read or write (a full disk shows as ENOSPC there).
    if (db_ && (rc & 0xff) == SQLITE_IOERR && sqlite3_system_errno(db_) != 0)
        details.insert(QStringLiteral("systemErrno"), sqlite3_system_errno(db_));
    return Error(code, what, details);
}

} // namespace store
