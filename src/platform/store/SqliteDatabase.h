#pragma once

#include "store/Error.h"
#include "store/SqliteStatement.h"

#include <QString>

#include <memory>
#include <unordered_map>
#include <unordered_set>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

// One SQLite connection in WAL mode with a cache of prepared statements. Used from one thread at
// a time.
class SqliteDatabase {
public:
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

private:
    friend class SqliteStatement;
    explicit SqliteDatabase(QString path);
    void giveBack(sqlite3_stmt *statement);

    QString path_;
    sqlite3 *db_ = nullptr;
    std::unordered_map<QString, sqlite3_stmt *> cache_;
    std::unordered_set<sqlite3_stmt *> inUse_;
};

} // namespace store
