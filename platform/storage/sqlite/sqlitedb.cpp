#include "platform/storage/sqlite/sqlitedb.h"

#include "platform/storage/paradox/paradoxtable.h"

#include "platform/storage/sqlite/enginevfs.h"
#include "platform/storage/common/filesync.h"
#include "platform/storage/sqlite/keyring.h"
#include "platform/storage/common/storage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace storage {

namespace {

// How long a writer waits for another process's transaction before giving up.
constexpr int kBusyTimeoutMs = 10000;
// The pages of a protected table, as SQLCipher writes them by default.
constexpr off_t kEncryptedPageSize = 1024;
// What the -wal file is cut back to when it is emptied; at the last close it
// is cut to nothing.
constexpr int kWalSizeLimit = 4 << 20;
// The page cache of a connection to a protected table, in KiB (SQLite's own
// default is 2 MiB).
constexpr int kProtectedCacheKiB = 32 << 10;

std::string uriEscape(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

// Whether the file is a SQLite database in WAL mode, by its header: bytes 18
// and 19 hold 2 for WAL and 1 for a rollback journal.
bool inWalMode(const std::string& path)
{
    unsigned char header[20] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t n = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    return n == ssize_t(sizeof header) && (header[18] == 2 || header[19] == 2);
}

bool onReadOnlyFileSystem(const std::string& path)
{
    struct statvfs fs;
    return ::statvfs(path.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

bool readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

std::uint32_t bigEndian32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Which of SQLite's side files `header` (the first bytes of a file) begins,
// or null. Each is told by more bits than chance gives a protected table's
// random salt: a -wal file by its magic number and format version, a -shm
// file by its version and the two copies of its 48-byte header, a -journal
// file by its eight magic bytes.
const char* sideFileKind(const unsigned char* header, std::size_t size)
{
    static const unsigned char journalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    constexpr std::uint32_t kFormat = 3007000;
    if (size >= 8 && (bigEndian32(header) & ~1u) == 0x377f0682u && bigEndian32(header + 4) == kFormat)
        return "-wal";
    std::uint32_t shmVersion = 0;
    if (size >= 96)
        std::memcpy(&shmVersion, header, sizeof shmVersion);  // in the machine's byte order
    if (size >= 96 && shmVersion == kFormat && std::memcmp(header, header + 48, 48) == 0)
        return "-shm";
    if (size >= sizeof journalMagic && std::memcmp(header, journalMagic, sizeof journalMagic) == 0)
        return "-journal";
    return nullptr;
}

// Whether a file is there and holds something: a -wal file with frames a
// writer committed, or the -journal of a change a writer left unfinished.
// A table closed normally leaves its -wal empty and has no -journal.
bool holdsBytes(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

[[noreturn]] void refuseReading(const std::vector<std::string>& context, const std::string& text,
                                const std::string& line)
{
    std::vector<std::string> lines = context;
    if (std::find(lines.begin(), lines.end(), line) == lines.end())
        lines.push_back(line);
    throw EngineError(code::FileError, text, lines);
}

}  // namespace

SqliteDb::Mode SqliteDb::readOnlyMode(const std::string& path, const std::vector<std::string>& context)
{
    const std::string directory = FileSync::directoryOf(path);
    if (::access(directory.c_str(), W_OK) == 0)
        return Mode::ReadOnly;
    if (onReadOnlyFileSystem(directory)) {
        // Nothing can change the file here, but a writer that died (or
        // still had the table open when the file system was made read-only)
        // may have left its newest rows in the -wal file, to be read through
        // the -shm file, or half a change that only its -journal undoes.
        const std::string wal = path + "-wal";
        const std::string shm = path + "-shm";
        if (holdsBytes(path + "-journal"))
            refuseReading(context,
                          "The table cannot be read: a change to it was left unfinished, and it cannot be undone "
                          "on a read-only file system",
                          "File: " + path + "-journal");
        if (!holdsBytes(wal))
            return Mode::Immutable;
        for (const std::string& side : {wal, shm})
            if (!readable(side))
                refuseReading(context,
                              "The table's newest rows may be missing: its -wal file cannot be read on this "
                              "read-only file system",
                              (exists(side) ? "Cannot read: " : "Missing: ") + side);
        return Mode::ReadOnly;
    }
    if (inWalMode(path) && (!readable(path + "-wal") || !readable(path + "-shm")))
        refuseReading(context,
                      "The table cannot be read safely: its -wal and -shm files are missing and its directory "
                      "cannot be written to make them",
                      "Directory: " + directory);
    return Mode::ReadOnly;
}

SqliteDb::SqliteDb(const std::string& path, Mode mode, std::vector<std::string> context)
    : m_path(path), m_context(std::move(context))
{
    std::string uri = "file:" + uriEscape(path);
    if (mode == Mode::Immutable)
        uri += "?immutable=1";
    // A -shm file this user cannot write is read as it is: the system's
    // SQLite does so on its own, SQLCipher's older one only when told.
    else if (mode == Mode::ReadOnly && exists(path + "-shm") && ::access((path + "-shm").c_str(), W_OK) != 0)
        uri += "?readonly_shm=1";
    int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Mode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case Mode::ReadOnly:
    case Mode::Immutable: flags |= SQLITE_OPEN_READONLY; break;
    case Mode::Create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    m_protected = mode != Mode::Create && encrypted(path, m_context);
    if (!m_protected) {
        openHandle(uri, flags);
        return;
    }
#ifdef SQLITE_HAS_CODEC
    // Each password is tried on a connection of its own: one keyed with the
    // wrong password cannot be keyed again. Every page carries a check made
    // with the key, and the first page alone tells whether a password fits:
    // past it, a failure is the file's (damage, or a program holding it),
    // and no other password would do better.
    int firstPage = SQLITE_NOTADB;
    const bool opened = KeyRing::instance().tryEach([&](std::string_view password) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        openHandle(uri, flags);
        if (sqlite3_key(m_db, password.data(), int(password.size())) != SQLITE_OK)
            return false;
        firstPage = sqlite3_exec(m_db, "PRAGMA user_version", nullptr, nullptr, nullptr);
        return (firstPage & 0xFF) != SQLITE_NOTADB;
    });
    if (opened) {
        int rc = firstPage;
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            try {
                fail(rc, "reading the table");
            } catch (...) {
                sqlite3_close_v2(m_db);
                m_db = nullptr;
                throw;
            }
        }
    }
#else
    // The library of plain tables has no cipher: the program takes a
    // protected table to the one that has.
    const bool opened = false;
#endif
    if (!opened) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        raise(code::InsufficientRights, "Insufficient rights: the table is protected by a password");
    }
    // Every page read afresh is decrypted and its code checked again, so a
    // cache that holds the rows and indexes of a large library saves that on
    // moves through it in an index's order, which visit the rows' pages out
    // of their stored order. It grows only as pages are read.
    exec("PRAGMA cache_size = -" + std::to_string(kProtectedCacheKiB));
}

void SqliteDb::openHandle(const std::string& uri, int flags)
{
    const int rc = sqlite3_open_v2(uri.c_str(), &m_db, flags, EngineVfs::name());
    if (rc != SQLITE_OK) {
        const std::string detail = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        raise((rc & 0xFF) == SQLITE_CANTOPEN ? code::FileError : code::BadFile, "Cannot open the table file",
              {"Detail: " + detail});
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
}

bool SqliteDb::encrypted(const std::string& path, const std::vector<std::string>& context)
{
    // A plain SQLite file begins with its magic text; an encrypted one with
    // random salt, and is made of whole pages. Anything else is no table,
    // and neither are the files SQLite keeps beside a table, which are
    // recognised by their own headers.
    static const char magic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    unsigned char header[96] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;  // SQLite has opened it; its own errors tell the rest
    struct stat st;
    const bool sized = ::fstat(fd, &st) == 0;
    const ssize_t n = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    if (!sized || st.st_size == 0 || (n >= ssize_t(sizeof magic) && std::memcmp(header, magic, sizeof magic) == 0))
        return false;
    const auto notATable = [&](const std::string& detail) {
        std::vector<std::string> lines = context;
        lines.push_back("Detail: " + detail);
        throw EngineError(code::BadFile, "The file is not a table or it is damaged", lines);
    };
    // Someone's old library copied in where a table is expected: said so,
    // so that it can be brought over, rather than taken for damage.
    if (paradox::ParadoxTable::recognise(header, std::size_t(std::max<ssize_t>(n, 0))))
        throw EngineError(code::ParadoxTable,
                          "The table is in the Paradox format and must be brought over to this program's first",
                          context);
    if (const char* side = sideFileKind(header, std::size_t(std::max<ssize_t>(n, 0))))
        notATable(std::string("it is the ") + side + " file SQLite keeps beside a table");
    if (n < ssize_t(sizeof magic) || st.st_size % kEncryptedPageSize != 0)
        notATable("neither a table nor a protected table (its length is not a whole number of pages)");
    return true;
}

SqliteDb::~SqliteDb()
{
    for (auto& [sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    sqlite3_close_v2(m_db);
}

void SqliteDb::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(m_db, milliseconds); }

bool SqliteDb::takeAlone()
{
    exec("PRAGMA locking_mode=EXCLUSIVE");
    setBusyTimeout(0);
    try {
        // The exclusive lock is taken by the first write and then kept.
        exec("BEGIN EXCLUSIVE");
        exec("COMMIT");
    } catch (const EngineError& e) {
        if (e.code() == code::TableBusy)
            return false;
        throw;
    }
    setBusyTimeout(kBusyTimeoutMs);
    return true;
}

void SqliteDb::keepSideFiles()
{
    int on = 1;
    sqlite3_file_control(m_db, "main", SQLITE_FCNTL_PERSIST_WAL, &on);
    exec("PRAGMA journal_size_limit = " + std::to_string(kWalSizeLimit));
}

void SqliteDb::exec(const std::string& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        sqlite3_free(message);
        fail(rc, "changing the table");
    }
}

Statement SqliteDb::prepare(const std::string& sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, sql.c_str(), int(sql.size()), &stmt, nullptr);
        if (rc != SQLITE_OK)
            fail(rc, "reading the table");
        it = m_statements.emplace(sql, stmt).first;
    }
    return Statement(*this, it->second);
}

std::int64_t SqliteDb::scalar(const std::string& sql)
{
    Statement st = prepare(sql);
    return st.step() ? st.integer(0) : 0;
}

void SqliteDb::raise(std::uint16_t code, const std::string& text, const std::vector<std::string>& more) const
{
    std::vector<std::string> context = m_context;
    context.insert(context.end(), more.begin(), more.end());
    throw EngineError(code, text, std::move(context));
}

void SqliteDb::fail(const std::string& doing) const { fail(sqlite3_extended_errcode(m_db), doing); }

void SqliteDb::fail(int rc, const std::string& doing) const
{
    // SQLITE_READONLY_CANTINIT, of SQLite 3.22 and later.
    constexpr int kReadOnlyCantInit = SQLITE_READONLY | (5 << 8);
    const std::vector<std::string> detail{"Detail: " + std::string(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc))};
#ifdef SQLITE_READONLY_DIRECTORY  // SQLite 3.22 and later tell this case apart
    if (rc == SQLITE_READONLY_DIRECTORY)
        raise(code::FileError, "The table's directory cannot be written",
              {"Directory: " + FileSync::directoryOf(m_path), detail.front()});
#endif
    // The file was replaced (protected or unprotected) by another program
    // while this connection had it open: its old file is no table to
    // write to, and an opening made again finds the new one.
    // A side file this connection was to remove went first: another program
    // replaced the table, and its own -wal or journal went with the old file.
    if (rc == SQLITE_READONLY_DBMOVED || rc == SQLITE_IOERR_DELETE_NOENT)
        raise(code::TableBusy, "The table is busy in another program; try again", detail);
    // A reader that may not write the -shm file found it of no use, and
    // would have to rebuild it from the -wal file.
    if (rc == SQLITE_READONLY_RECOVERY || rc == SQLITE_READONLY_CANTLOCK || rc == kReadOnlyCantInit)
        raise(code::FileError, "The table's newest rows may be missing: its -wal file cannot be read",
              {"Cannot read: " + m_path + "-wal", detail.front()});
    // A write refused for want of room may come back as an I/O error.
    const int error = m_db ? sqlite3_system_errno(m_db) : 0;
    if ((rc & 0xFF) == SQLITE_IOERR && (error == ENOSPC || error == EDQUOT))
        rc = SQLITE_FULL;
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: raise(code::TableBusy, "The table is busy in another program; try again", detail);
    case SQLITE_READONLY: raise(code::TableReadOnly, "The table is read only", detail);
    case SQLITE_CONSTRAINT:
        if (rc == SQLITE_CONSTRAINT_UNIQUE)
            raise(code::KeyViolation, "Key violation", detail);
        raise(code::InvalidValue, "The row breaks a rule of the table", detail);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: raise(code::BadFile, "The file is not a table or it is damaged", detail);
    case SQLITE_FULL: raise(code::FileError, "The disk is full", detail);
    default: raise(code::FileError, "Error while " + doing, detail);
    }
}

}  // namespace storage
