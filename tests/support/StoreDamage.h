#pragma once

#include "store/PersistentStoreCoordinator.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

namespace testsupport {

// Puts the WAL into the store file, as the last connection's close would, then writes 256 KB of
// junk over pages in the middle of the file: the first pages and the table list stay readable, so
// opening the store succeeds and only reading those pages shows the damage. The store must span at
// least `minimumPages` pages to have such a middle.
inline void damageTheMiddleOfStore(const QString &path, int minimumPages)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 page = store::PersistentStoreCoordinator::kNewStorePageSize;
    ASSERT_GE(file.size(), minimumPages * page);
    const qint64 at = file.size() / 2 / page * page;
    ASSERT_TRUE(file.seek(at));
    QByteArray junk(std::min<qint64>(256 * 1024, file.size() - at), Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &byte : junk)
        byte = char(generator.generate());
    ASSERT_EQ(file.write(junk), junk.size());
}

} // namespace testsupport
