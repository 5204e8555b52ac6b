/*
 * Registers, once per process, a default SQLite file layer that wraps the system layer. Each file
 * it opens is one block: a FaultFile header, then the system layer's file. Each I/O method
 * forwards to the system file; only writes and shared shm locks ask the StoreFaults singleton, and
 * only for files whose name begins with the watched path, so the store's -wal and -shm files fail
 * with it. The layer is chosen when a connection opens, so install() must come first.
 */
#include "support/StoreFaults.h"

#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace testsupport {

namespace {

// A file of the layer: its own header, then the system layer's file.
struct FaultFile {
    // Must stay the first member, so that the sqlite3_file pointer SQLite hands back is the
    // FaultFile itself.
    sqlite3_file base;
    bool watched;
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(this) + offset()); }
    // Rounds the header up to a multiple of 8 so the system file behind it starts aligned; a
    // 12-byte header would give 16.
    static constexpr int offset() { return (int(sizeof(FaultFile)) + 7) / 8 * 8; }
};

FaultFile &own(sqlite3_file *file)
{
    return *reinterpret_cast<FaultFile *>(file);
}

sqlite3_file *real(sqlite3_file *file)
{
    return own(file).real();
}

const sqlite3_io_methods &realMethods(sqlite3_file *file)
{
    return *real(file)->pMethods;
}

int faultClose(sqlite3_file *file)
{
    return realMethods(file).xClose(real(file));
}

int faultRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    return realMethods(file).xRead(real(file), buffer, amount, offset);
}

// A refused write touches nothing on disk; SQLite sees SQLITE_FULL, with errno set to ENOSPC.
int faultWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    if (own(file).watched && StoreFaults::install().refuseWrite()) {
        errno = ENOSPC;
        return SQLITE_FULL;
    }
    return realMethods(file).xWrite(real(file), buffer, amount, offset);
}

int faultTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return realMethods(file).xTruncate(real(file), size);
}

int faultSync(sqlite3_file *file, int flags)
{
    return realMethods(file).xSync(real(file), flags);
}

int faultFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return realMethods(file).xFileSize(real(file), size);
}

int faultLock(sqlite3_file *file, int level)
{
    return realMethods(file).xLock(real(file), level);
}

int faultUnlock(sqlite3_file *file, int level)
{
    return realMethods(file).xUnlock(real(file), level);
}

int faultCheckReservedLock(sqlite3_file *file, int *out)
{
    return realMethods(file).xCheckReservedLock(real(file), out);
}

int faultFileControl(sqlite3_file *file, int op, void *argument)
{
    return realMethods(file).xFileControl(real(file), op, argument);
}

int faultSectorSize(sqlite3_file *file)
{
    return realMethods(file).xSectorSize(real(file));
}

int faultDeviceCharacteristics(sqlite3_file *file)
{
    return realMethods(file).xDeviceCharacteristics(real(file));
}

int faultShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **memory)
{
    return realMethods(file).xShmMap(real(file), region, size, extend, memory);
}

// Every read transaction of a store in WAL mode starts with a shared lock on a read mark.
int faultShmLock(sqlite3_file *file, int offset, int count, int flags)
{
    // Only the taking of shared locks is refused; unlocks and exclusive locks pass through
    // unchanged.
    const bool sharedLock = (flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_SHARED);
    if (sharedLock && own(file).watched && StoreFaults::install().refuseRead())
        return SQLITE_IOERR_SHMLOCK;
    return realMethods(file).xShmLock(real(file), offset, count, flags);
}

void faultShmBarrier(sqlite3_file *file)
{
    realMethods(file).xShmBarrier(real(file));
}

int faultShmUnmap(sqlite3_file *file, int deleteFlag)
{
    return realMethods(file).xShmUnmap(real(file), deleteFlag);
}

int faultFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **pointer)
{
    return realMethods(file).xFetch(real(file), offset, amount, pointer);
}

int faultUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *pointer)
{
    return realMethods(file).xUnfetch(real(file), offset, pointer);
}

const sqlite3_io_methods faultMethods = {
    3,
    faultClose,
    faultRead,
    faultWrite,
    faultTruncate,
    faultSync,
    faultFileSize,
    faultLock,
    faultUnlock,
    faultCheckReservedLock,
    faultFileControl,
    faultSectorSize,
    faultDeviceCharacteristics,
    faultShmMap,
    faultShmLock,
    faultShmBarrier,
    faultShmUnmap,
    faultFetch,
    faultUnfetch,
};

int faultOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    // install() put the system layer here.
    auto *system = static_cast<sqlite3_vfs *>(vfs->pAppData);
    FaultFile &faulty = own(file);
    // A null pMethods tells SQLite there is nothing to close if the open fails before the system
    // layer sets its methods.
    faulty.base.pMethods = nullptr;
    // Temporary files have no name and are never watched; the choice is fixed at open, so a later
    // watch() leaves already open files as they were.
    faulty.watched = name && StoreFaults::install().watches(name);
    faulty.real()->pMethods = nullptr;
    const int rc = system->xOpen(system, name, faulty.real(), flags, outFlags);
    // A file the system layer half opened is closed through this layer all the same.
    if (faulty.real()->pMethods)
        faulty.base.pMethods = &faultMethods;
    return rc;
}

} // namespace

StoreFaults &StoreFaults::install()
{
    static StoreFaults faults;
    // Built once: a copy of the system layer with this open, room for the larger file, and the
    // system layer in pAppData.
    static sqlite3_vfs layer = [] {
        sqlite3_initialize();
        sqlite3_vfs *system = sqlite3_vfs_find(nullptr);
        sqlite3_vfs copy = *system;
        copy.zName = "melodrift-test-faults";
        copy.szOsFile = FaultFile::offset() + system->szOsFile;
        copy.pAppData = system;
        copy.xOpen = faultOpen;
        copy.pNext = nullptr;
        return copy;
    }();
    // Registered as the default, so every connection opened afterwards that names no layer goes
    // through it; the statics keep it to one registration.
    static const bool registered = sqlite3_vfs_register(&layer, 1) == SQLITE_OK;
    Q_UNUSED(registered);
    return faults;
}

void StoreFaults::watch(const QString &storePath)
{
    const std::lock_guard lock(mutex_);
    // Encoded as the file system names it, to match the byte paths SQLite passes; a new watch
    // replaces the previous one.
    watched_ = QFile::encodeName(storePath).toStdString();
}

bool StoreFaults::watches(const char *fileName) const
{
    const std::lock_guard lock(mutex_);
    // A prefix match: "x.db" also covers "x.db-wal" and "x.db-shm".
    return !watched_.empty() && std::strncmp(fileName, watched_.c_str(), watched_.size()) == 0;
}

// A negative count refuses every time without changing. A positive one is lowered atomically; when
// another thread got there first, compare_exchange_weak reloads `left` and the loop checks again.
// failReads(2) refuses two transactions, then answers false.
bool StoreFaults::refuseRead()
{
    int left = readsToFail_.load();
    while (left != 0) {
        if (left < 0 || readsToFail_.compare_exchange_weak(left, left - 1)) {
            ++failedReads_;
            return true;
        }
    }
    return false;
}

// Each refusal is counted for failedWrites().
bool StoreFaults::refuseWrite()
{
    if (!writesFail_)
        return false;
    ++failedWrites_;
    return true;
}

} // namespace testsupport
