#include "data/walbuffer.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

// SQLite writes each log frame as two calls (its 24-byte header, then the page), each one a
// system call; a month end writes thousands of frames and on a virtual machine the calls cost
// more than the copying. This layer gathers the log's writes in one buffer and hands them to the
// disk in large pieces. Nothing another connection may read waits in the buffer: a transaction's
// last frame (its header names the database's new size) is written out before SQLite goes on to
// publish it in the shared index, and so is everything before any read, size, sync, truncate or
// close of the log. The database file itself and every other file pass straight through.

namespace mx {
namespace {

constexpr int kBufferBytes = 1 << 20;
constexpr int kLargestWrite = 1 << 16; // the unix layer writes no more than 128 KiB in one call
constexpr int kFrameHeader = 24;

sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_vfs;

struct LogFile {
    sqlite3_file base;
    char *buf;
    sqlite3_int64 start; // file offset of buf[0]
    int used;
    bool lastOfTransaction; // the header just buffered closes a transaction
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

int flush(LogFile *f) {
    if (f->used == 0)
        return SQLITE_OK;
    const int n = f->used;
    f->used = 0;
    for (int at = 0; at < n; at += kLargestWrite) {
        const int rc = f->real()->pMethods->xWrite(f->real(), f->buf + at, std::min(kLargestWrite, n - at),
                                                   f->start + at);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

int logClose(sqlite3_file *p) {
    auto *f = reinterpret_cast<LogFile *>(p);
    const int rc = flush(f);
    const int rc2 = f->real()->pMethods->xClose(f->real());
    std::free(f->buf);
    f->buf = nullptr;
    return rc != SQLITE_OK ? rc : rc2;
}

int logWrite(sqlite3_file *p, const void *data, int amt, sqlite3_int64 off) {
    auto *f = reinterpret_cast<LogFile *>(p);
    const bool follows = f->used > 0 && off == f->start + f->used;
    if (!follows || f->used + amt > kBufferBytes) {
        if (const int rc = flush(f); rc != SQLITE_OK)
            return rc;
    }
    if (!f->buf || amt > kBufferBytes)
        return f->real()->pMethods->xWrite(f->real(), data, amt, off);
    if (f->used == 0)
        f->start = off;
    std::memcpy(f->buf + f->used, data, amt);
    f->used += amt;
    // a frame header with a database size in bytes 4-7 is a transaction's last frame; once its
    // page follows, the whole transaction goes to the file so that its error reaches the commit
    if (f->lastOfTransaction) {
        f->lastOfTransaction = false;
        return flush(f);
    }
    if (amt == kFrameHeader) {
        const auto *b = static_cast<const unsigned char *>(data);
        f->lastOfTransaction = (b[4] | b[5] | b[6] | b[7]) != 0;
    }
    return SQLITE_OK;
}

// The buffer written out first where the call reads or changes what is in the file.
template <auto Method, class... A> int flushThen(sqlite3_file *p, A... a) {
    auto *f = reinterpret_cast<LogFile *>(p);
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return (f->real()->pMethods->*Method)(f->real(), a...);
}

template <auto Method, class... A> int passOn(sqlite3_file *p, A... a) {
    auto *f = reinterpret_cast<LogFile *>(p);
    return (f->real()->pMethods->*Method)(f->real(), a...);
}

using M = sqlite3_io_methods;

const sqlite3_io_methods kLogMethods = {
    1, logClose, flushThen<&M::xRead, void *, int, sqlite3_int64>, logWrite,
    flushThen<&M::xTruncate, sqlite3_int64>, flushThen<&M::xSync, int>, flushThen<&M::xFileSize, sqlite3_int64 *>,
    passOn<&M::xLock, int>, passOn<&M::xUnlock, int>, passOn<&M::xCheckReservedLock, int *>,
    flushThen<&M::xFileControl, int, void *>, passOn<&M::xSectorSize>, passOn<&M::xDeviceCharacteristics>,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int vfsOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *p, int flags, int *outFlags) {
    if (!(flags & SQLITE_OPEN_WAL)) {
        // every other file is the real one, in place, with the real methods
        return g_real->xOpen(g_real, name, p, flags, outFlags);
    }
    auto *f = reinterpret_cast<LogFile *>(p);
    std::memset(f, 0, sizeof(LogFile));
    const int rc = g_real->xOpen(g_real, name, f->real(), flags, outFlags);
    if (rc != SQLITE_OK) {
        f->base.pMethods = nullptr;
        return rc;
    }
    f->buf = static_cast<char *>(std::malloc(kBufferBytes)); // without it, writes go straight through
    f->base.pMethods = &kLogMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs *, const char *n, int s) { return g_real->xDelete(g_real, n, s); }
int vfsAccess(sqlite3_vfs *, const char *n, int f, int *o) { return g_real->xAccess(g_real, n, f, o); }
int vfsFullPathname(sqlite3_vfs *, const char *n, int k, char *o) { return g_real->xFullPathname(g_real, n, k, o); }
void *vfsDlOpen(sqlite3_vfs *, const char *n) { return g_real->xDlOpen(g_real, n); }
void vfsDlError(sqlite3_vfs *, int n, char *m) { g_real->xDlError(g_real, n, m); }
void (*vfsDlSym(sqlite3_vfs *, void *h, const char *s))(void) { return g_real->xDlSym(g_real, h, s); }
void vfsDlClose(sqlite3_vfs *, void *h) { g_real->xDlClose(g_real, h); }
int vfsRandomness(sqlite3_vfs *, int n, char *o) { return g_real->xRandomness(g_real, n, o); }
int vfsSleep(sqlite3_vfs *, int us) { return g_real->xSleep(g_real, us); }
int vfsCurrentTime(sqlite3_vfs *, double *t) { return g_real->xCurrentTime(g_real, t); }
int vfsGetLastError(sqlite3_vfs *, int n, char *o) { return g_real->xGetLastError(g_real, n, o); }
int vfsCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *t) { return g_real->xCurrentTimeInt64(g_real, t); }
int vfsSetSystemCall(sqlite3_vfs *, const char *n, sqlite3_syscall_ptr f) {
    return g_real->xSetSystemCall(g_real, n, f);
}
sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs *, const char *n) { return g_real->xGetSystemCall(g_real, n); }
const char *vfsNextSystemCall(sqlite3_vfs *, const char *n) { return g_real->xNextSystemCall(g_real, n); }

} // namespace

bool installLogWriteBuffer() {
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] {
        if (sqlite3_initialize() != SQLITE_OK)
            return;
        g_real = sqlite3_vfs_find(nullptr);
        if (!g_real || g_real->iVersion < 3)
            return;
        g_vfs = *g_real;
        g_vfs.szOsFile = int(sizeof(LogFile)) + g_real->szOsFile;
        g_vfs.zName = "mx-log-buffer";
        g_vfs.pAppData = nullptr;
        g_vfs.xOpen = vfsOpen;
        g_vfs.xDelete = vfsDelete;
        g_vfs.xAccess = vfsAccess;
        g_vfs.xFullPathname = vfsFullPathname;
        g_vfs.xDlOpen = vfsDlOpen;
        g_vfs.xDlError = vfsDlError;
        g_vfs.xDlSym = vfsDlSym;
        g_vfs.xDlClose = vfsDlClose;
        g_vfs.xRandomness = vfsRandomness;
        g_vfs.xSleep = vfsSleep;
        g_vfs.xCurrentTime = vfsCurrentTime;
        g_vfs.xGetLastError = vfsGetLastError;
        g_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        g_vfs.xSetSystemCall = vfsSetSystemCall;
        g_vfs.xGetSystemCall = vfsGetSystemCall;
        g_vfs.xNextSystemCall = vfsNextSystemCall;
        installed = sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
    });
    return installed;
}

} // namespace mx
