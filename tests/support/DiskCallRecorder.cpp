/*
 * Catches the C library's disk-changing entries for the whole process and, while a
 * DiskCallRecorder lives, appends each call's name, path and thread to one shared list. Each
 * replacement finds the real entry once, records, then forwards its arguments unchanged. The
 * constructor clears the list and turns recording on, the destructor turns it off, and the query
 * methods copy the list under its lock and filter it.
 */
#include "support/DiskCallRecorder.h"

#include <QFile>

#include <atomic>
#include <cstdarg>
#include <mutex>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// call always points at a string literal, so keeping the pointer is enough; the path is copied
// because the caller's buffer need not outlive the call.
struct RawCall {
    const char *call;
    std::string path;
    bool mainThread;
};

std::atomic<bool> recording{false};

// Built on first use rather than at load time, so a call caught during static initialisation still
// finds a constructed mutex and list.
std::mutex &callsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<RawCall> &recordedCalls()
{
    static std::vector<RawCall> calls;
    return calls;
}

void record(const char *call, const char *path)
{
    if (!recording.load(std::memory_order_relaxed))
        return;
    // True only on the thread whose id equals the process id, the process's first thread; every
    // worker has a different id.
    const bool mainThread = ::gettid() == ::getpid();
    const std::lock_guard lock(callsMutex());
    // A null path, as from fsync, is stored as an empty string.
    recordedCalls().push_back({call, path ? std::string(path) : std::string(), mainThread});
}

bool writes(int flags)
{
    // O_RDONLY is zero and cannot be tested for, so an open counts as writing when any write,
    // create or truncate bit is set: O_RDONLY|O_CLOEXEC gives false, O_WRONLY|O_APPEND gives true.
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

template <typename Function>
Function next(const char *name)
{
    // RTLD_NEXT finds the next definition after this program in the lookup order, the C library's,
    // so forwarding reaches the real entry instead of recursing into these replacements.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The mode argument is there only when a file may be made.
mode_t modeOf(int flags, va_list arguments)
{
    // Read as int because variadic arguments are promoted; without O_CREAT or O_TMPFILE nothing is
    // read and 0 is forwarded.
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

// The C library's entries, taken over for the whole process: each records, then does the real call.
// The program exports them, so that the libraries it loads call them too.
#define TAKEN_OVER __attribute__((visibility("default")))

extern "C" {

TAKEN_OVER int open(const char *path, int flags, ...)
{
    // Looked up once, on the first call, by a thread-safe static initialiser.
    static const auto real = next<int (*)(const char *, int, ...)>("open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    // Opens that only read are forwarded unrecorded; all four open variants record under the one
    // name open.
    if (writes(flags))
        record("open", path);
    return real(path, flags, mode);
}

TAKEN_OVER int open64(const char *path, int flags, ...)
{
    static const auto real = next<int (*)(const char *, int, ...)>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if (writes(flags))
        record("open", path);
    return real(path, flags, mode);
}

TAKEN_OVER int openat(int directory, const char *path, int flags, ...)
{
    static const auto real = next<int (*)(int, const char *, int, ...)>("openat");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if (writes(flags))
        record("open", path);
    return real(directory, path, flags, mode);
}

TAKEN_OVER int openat64(int directory, const char *path, int flags, ...)
{
    static const auto real = next<int (*)(int, const char *, int, ...)>("openat64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if (writes(flags))
        record("open", path);
    return real(directory, path, flags, mode);
}

TAKEN_OVER int unlink(const char *path)
{
    static const auto real = next<int (*)(const char *)>("unlink");
    record("unlink", path);
    return real(path);
}

TAKEN_OVER int unlinkat(int directory, const char *path, int flags)
{
    static const auto real = next<int (*)(int, const char *, int)>("unlinkat");
    record("unlink", path);
    return real(directory, path, flags);
}

TAKEN_OVER int rmdir(const char *path)
{
    static const auto real = next<int (*)(const char *)>("rmdir");
    record("rmdir", path);
    return real(path);
}

TAKEN_OVER int rename(const char *from, const char *to)
{
    static const auto real = next<int (*)(const char *, const char *)>("rename");
    // A rename is recorded under its source, a link under the new name it makes.
    record("rename", from);
    return real(from, to);
}

TAKEN_OVER int renameat(int fromDirectory, const char *from, int toDirectory, const char *to)
{
    static const auto real = next<int (*)(int, const char *, int, const char *)>("renameat");
    record("rename", from);
    return real(fromDirectory, from, toDirectory, to);
}

TAKEN_OVER int renameat2(int fromDirectory, const char *from, int toDirectory, const char *to, unsigned int flags)
{
    static const auto real = next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    record("rename", from);
    return real(fromDirectory, from, toDirectory, to, flags);
}

TAKEN_OVER int link(const char *from, const char *to)
{
    static const auto real = next<int (*)(const char *, const char *)>("link");
    record("link", to);
    return real(from, to);
}

TAKEN_OVER int linkat(int fromDirectory, const char *from, int toDirectory, const char *to, int flags)
{
    static const auto real = next<int (*)(int, const char *, int, const char *, int)>("linkat");
    record("link", to);
    return real(fromDirectory, from, toDirectory, to, flags);
}

TAKEN_OVER int mkdir(const char *path, mode_t mode)
{
    static const auto real = next<int (*)(const char *, mode_t)>("mkdir");
    record("mkdir", path);
    return real(path, mode);
}

TAKEN_OVER int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    // Syncs name no path, so they never match callsUnder for a non-empty folder.
    record("fsync", nullptr);
    return real(fd);
}

TAKEN_OVER int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    record("fdatasync", nullptr);
    return real(fd);
}

} // extern "C"

namespace testsupport {

DiskCallRecorder::DiskCallRecorder()
{
    {
        // Cleared before recording starts, so calls left from an earlier recorder never show; the
        // lock keeps a call caught on another thread from racing the clear.
        const std::lock_guard lock(callsMutex());
        recordedCalls().clear();
    }
    recording = true;
}

DiskCallRecorder::~DiskCallRecorder()
{
    // Recording stops but the list is kept until the next recorder clears it.
    recording = false;
}

std::vector<DiskCall> DiskCallRecorder::calls() const
{
    // Copied and converted under the lock so a worker appending at the same time cannot invalidate
    // the loop; decodeName turns the stored bytes back into a path with the local file-name
    // encoding.
    const std::lock_guard lock(callsMutex());
    std::vector<DiskCall> calls;
    calls.reserve(recordedCalls().size());
    for (const RawCall &raw : recordedCalls())
        calls.push_back({QString::fromLatin1(raw.call), QFile::decodeName(raw.path.c_str()), raw.mainThread});
    return calls;
}

std::vector<DiskCall> DiskCallRecorder::callsUnder(const QString &folder) const
{
    std::vector<DiskCall> under;
    // calls() returns a fresh copy, kept alive for the loop, so its entries can be moved out.
    for (DiskCall &call : calls()) {
        if (call.path.startsWith(folder))
            under.push_back(std::move(call));
    }
    return under;
}

QStringList DiskCallRecorder::mainThreadCallsUnder(const QString &folder) const
{
    QStringList lines;
    for (const DiskCall &call : callsUnder(folder)) {
        if (call.mainThread)
            lines << call.call + QLatin1Char(' ') + call.path;
    }
    return lines;
}

} // namespace testsupport
