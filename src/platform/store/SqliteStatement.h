#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <string>

struct sqlite3_stmt;

namespace store {

class SqliteDatabase;

// One use of a prepared statement: binds parameters, steps through rows, and hands the statement
// back reset when it goes out of scope, so no read stays open between two uses.
class SqliteStatement {
public:
    enum class Step { Row, Done, Failed };

    SqliteStatement() = default;
    SqliteStatement(SqliteDatabase *database, sqlite3_stmt *statement, bool cached);
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;
    ~SqliteStatement();

    bool isValid() const { return statement_ != nullptr; }

    // Parameters count from 1. A variant binds by its type: invalid/null -> NULL, text, bytes
    // (an empty, non-null array stays an empty blob), anything else as an integer.
    void bind(int index, const QVariant &value);
    void bindInt64(int index, qint64 value);
    void bindText(int index, const QString &text);
    void bindNull(int index);

    Step step();

    bool isNull(int column) const;
    qint64 int64(int column) const;
    QString text(int column) const;      // null for NULL, "" for empty text
    std::string utf8String(int column) const; // the stored text bytes
    QByteArray blob(int column) const;   // null for NULL, empty for an empty blob
    // The column as a variant: NULL -> invalid, integer -> qint64, text -> QString, blob -> QByteArray.
    QVariant value(int column) const;

private:
    void release();

    SqliteDatabase *database_ = nullptr;
    sqlite3_stmt *statement_ = nullptr;
    bool cached_ = false;
};

} // namespace store
