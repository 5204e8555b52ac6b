#pragma once

#include "store/Error.h"
#include "store/SqliteStatement.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

// One SQLite connection in WAL mode with a cache of prepared statements. Used from one thread at
// a time.
class SqliteDatabase {
public:
    // Told, on the connection's thread, each time the engine answers that the file is damaged
    // (SQLITE_CORRUPT or SQLITE_NOTADB), whatever the statement.
    using DamageObserver = std::function<void(const Error &damage)>;
    // Told, on the connection's thread, after each of its commits, how many pages the log holds.
    using LogObserver = std::function<void(int pages)>;

    static std::unique_ptr<SqliteDatabase> open(const QString &path, Error *error);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    const QString &path() const { return path_; }

    // Runs statements without results.
    bool exec(const QString &sql, Error *error, Error::Code code = Error::Code::ReadFailed);
    // A statement ready to bind; invalid (and *error set) when the text does not compile.
    SqliteStatement prepare(const QString &sql, Error *error);
    qint64 lastInsertRowId() const;
    // The connection's last failure as an error of the given code, with the engine's details.
    Error lastError(Error::Code code, const QString &what) const;

    void setDamageObserver(DamageObserver observer) { damageObserver_ = std::move(observer); }
    // Takes the place of the engine's own copying back of the log after a commit (at 1,000 pages):
    // the observer decides when the log is copied back, and by whom.
    void setLogObserver(LogObserver observer);
    // Copies back into the file what the log holds and no reader still needs, without waiting for
    // readers or writers. False when it could not (the log is left as it was).
    bool checkpoint();
    // While on, a VACUUM empties the file whatever its pages hold (the engine's reset of a damaged
    // database).
    void resetDatabase(bool on);
    // Runs a statement to its end, stopping early once stop() answers true (checked every few
    // thousand engine steps). Answers the first column of each row; nothing when it failed or was
    // stopped (*error tells which).
    std::optional<QStringList> collect(const QString &sql, const std::function<bool()> &stop, Error *error);

private:
    friend class SqliteStatement;
    explicit SqliteDatabase(QString path);
    void giveBack(sqlite3_stmt *statement);
    // Looks at an engine answer that is neither a row nor the end.
    void noteFailure(int resultCode) const;

    QString path_;
    sqlite3 *db_ = nullptr;
    std::unordered_map<QString, sqlite3_stmt *> cache_;
    std::unordered_set<sqlite3_stmt *> inUse_;
    DamageObserver damageObserver_;
    LogObserver logObserver_;
};

} // namespace store
