#include "platform/storage/sqlite/enginevfs.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels answer EINVAL
#endif

namespace storage {

namespace {

constexpr const char* kVfsName = "tessalind";
// Names of lent files; a name with this prefix is never one of the disk.
constexpr const char kLentPrefix[] = "tessalind-lent-file-";

sqlite3_vfs* g_system = nullptr;  // the VFS everything else goes to
sqlite3_vfs g_vfs;

std::mutex g_lentMutex;
std::map<std::string, int, std::less<>> g_lent;  // name -> descriptor
unsigned long g_lentCount = 0;

// What the VFS puts in SQLite's file object: the system VFS's own file
// object follows it in the same block, or, for a lent file, its descriptor.
struct File {
    sqlite3_file base;
    sqlite3_file* system;
    int fd;
};

bool isLentName(const char* name) { return name && std::strncmp(name, kLentPrefix, sizeof kLentPrefix - 1) == 0; }

sqlite3_file* systemFile(sqlite3_file* f) { return reinterpret_cast<File*>(f)->system; }
int lentFd(sqlite3_file* f) { return reinterpret_cast<File*>(f)->fd; }

// ---- files of the system VFS, passed through

// Forward<&sqlite3_io_methods::xRead>::call: the system file's own method.
template <auto Method>
struct Forward;
template <class Result, class... Args, Result (*sqlite3_io_methods::*Method)(sqlite3_file*, Args...)>
struct Forward<Method> {
    static Result call(sqlite3_file* f, Args... args)
    {
        sqlite3_file* s = systemFile(f);
        return (s->pMethods->*Method)(s, args...);
    }
};

// Maps a region of the -shm file, and has the file system give every page
// of it its blocks now. SQLite extends the file by writing one byte per
// memory page, which leaves holes where a block is smaller than a page; the
// first write to a hole must allocate, and on a full disk that is SIGBUS.
int wrappedShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** pp)
{
    sqlite3_file* s = systemFile(f);
    const int rc = s->pMethods->xShmMap(s, region, size, extend, pp);
    if (rc != SQLITE_OK || !*pp)
        return rc;
    const auto pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(const_cast<void*>(*pp));
    const std::uintptr_t begin = start & ~(pageSize - 1);
    int error = 0;
    do
        error = ::madvise(reinterpret_cast<void*>(begin), start + std::uintptr_t(size) - begin, MADV_POPULATE_WRITE) == 0
                    ? 0
                    : errno;
    while (error == EINTR);
    // EFAULT is the SIGBUS that a write would have raised. EINVAL: a
    // mapping for reading only, which never allocates, or an older kernel.
    if (error == EFAULT) {
        // SQLite keeps what it is given even with an error: it must not
        // keep this region, or its next write would fault.
        *pp = nullptr;
        return SQLITE_FULL;
    }
    return SQLITE_OK;
}

// Files with shared memory (a table's file), and files without (journals,
// temporary files, a table opened immutable): SQLite tells them apart by
// whether xShmMap is there.
const sqlite3_io_methods g_withShm = {
    3,
    Forward<&sqlite3_io_methods::xClose>::call,
    Forward<&sqlite3_io_methods::xRead>::call,
    Forward<&sqlite3_io_methods::xWrite>::call,
    Forward<&sqlite3_io_methods::xTruncate>::call,
    Forward<&sqlite3_io_methods::xSync>::call,
    Forward<&sqlite3_io_methods::xFileSize>::call,
    Forward<&sqlite3_io_methods::xLock>::call,
    Forward<&sqlite3_io_methods::xUnlock>::call,
    Forward<&sqlite3_io_methods::xCheckReservedLock>::call,
    Forward<&sqlite3_io_methods::xFileControl>::call,
    Forward<&sqlite3_io_methods::xSectorSize>::call,
    Forward<&sqlite3_io_methods::xDeviceCharacteristics>::call,
    wrappedShmMap,
    Forward<&sqlite3_io_methods::xShmLock>::call,
    Forward<&sqlite3_io_methods::xShmBarrier>::call,
    Forward<&sqlite3_io_methods::xShmUnmap>::call,
    Forward<&sqlite3_io_methods::xFetch>::call,
    Forward<&sqlite3_io_methods::xUnfetch>::call,
};
// The same without shared memory.
const sqlite3_io_methods g_withoutShm = [] {
    sqlite3_io_methods methods = g_withShm;
    methods.xShmMap = nullptr;
    methods.xShmLock = nullptr;
    methods.xShmBarrier = nullptr;
    methods.xShmUnmap = nullptr;
    return methods;
}();

// ---- lent files: plain reads and writes on the descriptor

int lentClose(sqlite3_file* f)
{
    ::close(lentFd(f));
    return SQLITE_OK;
}
int lentRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    auto* out = static_cast<char*>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t n = ::pread(lentFd(f), out + done, std::size_t(amount - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SQLITE_IOERR_READ;
        if (n == 0)
            break;
        done += int(n);
    }
    if (done == amount)
        return SQLITE_OK;
    std::memset(out + done, 0, std::size_t(amount - done));  // as SQLite requires of a short read
    return SQLITE_IOERR_SHORT_READ;
}
int lentWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    const auto* in = static_cast<const char*>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t n = ::pwrite(lentFd(f), in + done, std::size_t(amount - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == ENOSPC || errno == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        done += int(n);
    }
    return SQLITE_OK;
}
int lentTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return ::ftruncate(lentFd(f), off_t(size)) == 0 ? SQLITE_OK : SQLITE_IOERR_TRUNCATE;
}
int lentSync(sqlite3_file* f, int)
{
    int rc = 0;
    do
        rc = ::fsync(lentFd(f));
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? SQLITE_OK : SQLITE_IOERR_FSYNC;
}
int lentFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    struct stat st;
    if (::fstat(lentFd(f), &st) != 0)
        return SQLITE_IOERR_FSTAT;
    *size = st.st_size;
    return SQLITE_OK;
}
// No other connection can reach the file: every lock is granted.
int lentLock(sqlite3_file*, int) { return SQLITE_OK; }
int lentCheckReservedLock(sqlite3_file*, int* reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}
int lentFileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int lentSectorSize(sqlite3_file*) { return 4096; }
int lentDeviceCharacteristics(sqlite3_file*) { return 0; }

const sqlite3_io_methods g_lentMethods = {
    1, lentClose, lentRead, lentWrite, lentTruncate, lentSync, lentFileSize, lentLock, lentLock,
    lentCheckReservedLock, lentFileControl, lentSectorSize, lentDeviceCharacteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// ---- the VFS

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    File* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->system = nullptr;
    file->fd = -1;
    if (isLentName(name)) {
        // The lent file itself; its journal or -wal would have no place.
        const std::lock_guard<std::mutex> lock(g_lentMutex);
        const auto it = g_lent.find(std::string_view(name));
        if (it == g_lent.end())
            return SQLITE_CANTOPEN;
        file->fd = ::fcntl(it->second, F_DUPFD_CLOEXEC, 0);
        if (file->fd < 0)
            return SQLITE_CANTOPEN;
        file->base.pMethods = &g_lentMethods;
        if (outFlags)
            *outFlags = flags;
        return SQLITE_OK;
    }
    file->system = reinterpret_cast<sqlite3_file*>(file + 1);
    file->system->pMethods = nullptr;
    const int rc = g_system->xOpen(g_system, name, file->system, flags, outFlags);
    // With the system's methods set, SQLite closes the file even after a
    // failure, so ours are set too.
    if (const sqlite3_io_methods* methods = file->system->pMethods)
        file->base.pMethods = methods->iVersion >= 2 && methods->xShmMap ? &g_withShm : &g_withoutShm;
    return rc;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDirectory)
{
    if (isLentName(name))
        return SQLITE_OK;
    return g_system->xDelete(g_system, name, syncDirectory);
}

int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    if (isLentName(name)) {
        const std::lock_guard<std::mutex> lock(g_lentMutex);
        *result = g_lent.count(std::string_view(name)) ? 1 : 0;
        return SQLITE_OK;
    }
    return g_system->xAccess(g_system, name, flags, result);
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    if (isLentName(name)) {
        if (int(std::strlen(name)) >= size)
            return SQLITE_CANTOPEN;
        std::strcpy(out, name);
        return SQLITE_OK;
    }
    return g_system->xFullPathname(g_system, name, size, out);
}

void* vfsDlOpen(sqlite3_vfs*, const char* name) { return g_system->xDlOpen(g_system, name); }
void vfsDlError(sqlite3_vfs*, int size, char* out) { g_system->xDlError(g_system, size, out); }
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return g_system->xDlSym(g_system, handle, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* handle) { g_system->xDlClose(g_system, handle); }
int vfsRandomness(sqlite3_vfs*, int size, char* out) { return g_system->xRandomness(g_system, size, out); }
int vfsSleep(sqlite3_vfs*, int microseconds) { return g_system->xSleep(g_system, microseconds); }
int vfsCurrentTime(sqlite3_vfs*, double* now) { return g_system->xCurrentTime(g_system, now); }
int vfsGetLastError(sqlite3_vfs*, int size, char* out) { return g_system->xGetLastError(g_system, size, out); }
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) { return g_system->xCurrentTimeInt64(g_system, now); }

void install()
{
    g_system = sqlite3_vfs_find(nullptr);
    // Version 3 adds only the system-call overrides, which the engine does
    // not use.
    g_vfs = sqlite3_vfs{
        .iVersion = 2,
        .szOsFile = int(sizeof(File)) + g_system->szOsFile,
        .mxPathname = g_system->mxPathname,
        .pNext = nullptr,
        .zName = kVfsName,
        .pAppData = nullptr,
        .xOpen = vfsOpen,
        .xDelete = vfsDelete,
        .xAccess = vfsAccess,
        .xFullPathname = vfsFullPathname,
        .xDlOpen = vfsDlOpen,
        .xDlError = vfsDlError,
        .xDlSym = vfsDlSym,
        .xDlClose = vfsDlClose,
        .xRandomness = vfsRandomness,
        .xSleep = vfsSleep,
        .xCurrentTime = vfsCurrentTime,
        .xGetLastError = vfsGetLastError,
        .xCurrentTimeInt64 = g_system->iVersion >= 2 && g_system->xCurrentTimeInt64 ? vfsCurrentTimeInt64 : nullptr,
        .xSetSystemCall = nullptr,
        .xGetSystemCall = nullptr,
        .xNextSystemCall = nullptr,
    };
    sqlite3_vfs_register(&g_vfs, 0);
}

}  // namespace

const char* EngineVfs::name()
{
    static std::once_flag once;
    std::call_once(once, install);
    return kVfsName;
}

EngineVfs::LentFile::LentFile(int fd)
{
    name();
    const std::lock_guard<std::mutex> lock(g_lentMutex);
    m_path = kLentPrefix + std::to_string(++g_lentCount);
    g_lent[m_path] = fd;
}

EngineVfs::LentFile::~LentFile()
{
    const std::lock_guard<std::mutex> lock(g_lentMutex);
    g_lent.erase(m_path);
}

}  // namespace storage
