#include "platform/storage/sqlite/sqliteengine.h"

#include "platform/storage/common/collation.h"
#include "platform/storage/common/engineplugin.h"
#include "platform/storage/common/filesync.h"
#include "platform/storage/common/picture.h"
#include "platform/storage/common/serveraddress.h"
#include "platform/storage/sqlite/keyring.h"
#include "platform/storage/sqlite/sqlitedb.h"
#include "platform/storage/sqlite/sqlitetable.h"
#include "platform/storage/sqlite/tablechecker.h"
#include "platform/storage/sqlite/tablecopy.h"
#include "platform/storage/sqlite/tablelayout.h"
#include "platform/storage/sqlite/writetransaction.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

bool isDirectoryName(const std::string& name) { return name.find_first_of(":/") != std::string::npos; }

std::string databaseLine(const std::string& databaseName)
{
    return (isDirectoryName(databaseName) ? "Directory: " : "Alias: ") + databaseName;
}

void checkTableName(const std::string& databaseName, const std::string& tableName)
{
    if (tableName.empty() || tableName == "." || tableName == ".." ||
        tableName.find_first_of(std::string("/\0", 2)) != std::string::npos)
        throw EngineError(code::InvalidValue, "Invalid table name", {databaseLine(databaseName), "Table: " + tableName});
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The files SQLite and the row locks keep beside a table.
constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal", SqliteTable::kLockSuffix};

// Takes the table for `db` alone and turns it to a rollback journal, which
// writes every change into the file itself: the file then holds the whole
// table and may be moved or deleted without its side files. TableBusy while
// another connection has it open.
void takeWholeFile(SqliteDb& db)
{
    if (!db.takeAlone())
        db.raise(code::TableBusy, "The table is open in a program; close it there first");
    db.exec("PRAGMA journal_mode=DELETE");
}

#ifdef SQLITE_HAS_CODEC
// Whether the SQLite in use encrypts: SQLCipher answers its version.
bool hasCipher()
{
    sqlite3* db = nullptr;
    bool found = false;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        const auto seen = [](void* flag, int columns, char** values, char**) {
            *static_cast<bool*>(flag) = columns > 0 && values[0] && *values[0];
            return 0;
        };
        found = sqlite3_exec(db, "PRAGMA cipher_version", seen, &found, nullptr) == SQLITE_OK && found;
    }
    sqlite3_close_v2(db);
    return found;
}
#endif

}  // namespace

SqliteEngine::SqliteEngine()
{
    if (const int rc = sqlite3_initialize(); rc != SQLITE_OK)
        throw EngineInitError(initcode::LibraryNotLoadable);
    // The SQLite this library was built against, and no other: in a process
    // that also holds the system's SQLite, the loader could bind our calls
    // to it, and it cannot read protected tables.
    if (std::strcmp(sqlite3_sourceid(), SQLITE_SOURCE_ID) != 0)
        throw EngineInitError(initcode::LibraryNotLoadable);
#ifdef SQLITE_HAS_CODEC
    if (!hasCipher())
        throw EngineInitError(initcode::LibraryNotLoadable);
#endif
}

std::string SqliteEngine::resolveDatabase(const std::string& databaseName) const
{
    if (isDirectoryName(databaseName))
        return std::filesystem::absolute(databaseName).lexically_normal().string();
    std::string place = aliasPlace(databaseName);
    if (ServerAddress::isServer(place))
        throw EngineError(code::NotOnServer, "The alias leads to a server, not to a directory",
                          {"Alias: " + databaseName, "Server: " + ServerAddress::shown(place)});
    return place;
}

SqliteEngine::Place SqliteEngine::place(const std::string& databaseName, const std::string& tableName) const
{
    checkTableName(databaseName, tableName);
    const std::string directory = resolveDatabase(databaseName);
    Place p;
    p.path = (std::filesystem::path(directory) / tableName).string();
    p.context.push_back(databaseLine(databaseName));
    p.context.push_back("File: " + p.path);
    // Whatever call comes next about the table, a copy an interrupted
    // command left goes first.
    TableCopy::removeLeftovers(p.path);
    return p;
}

SqliteEngine::Place SqliteEngine::existingTable(const std::string& databaseName, const std::string& tableName) const
{
    Place p = place(databaseName, tableName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p.path, ec))
        throw EngineError(code::TableNotFound, "Table does not exist", p.context);
    return p;
}

bool SqliteEngine::tableExists(const std::string& databaseName, const std::string& tableName) const
{
    std::error_code ec;
    return std::filesystem::is_regular_file(place(databaseName, tableName).path, ec);
}

void SqliteEngine::putInPlace(const std::string& file, const Place& p)
{
    if (exists(p.path))
        throw EngineError(code::TableExists, "The table already exists", p.context);
    // Side files under the new name belong to a table deleted while a
    // program had it open: the new table must not take that program's
    // writes for its own.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        ::unlink((p.path + suffix).c_str());
    int rc = ::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, p.path.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system that cannot refuse to replace: the check above has to do.
        rc = exists(p.path) ? -1 : ::rename(file.c_str(), p.path.c_str());
        if (rc != 0 && exists(p.path))
            errno = EEXIST;
    }
    if (rc != 0) {
        if (errno == EEXIST)
            throw EngineError(code::TableExists, "The table already exists", p.context);
        std::vector<std::string> context = p.context;
        context.push_back("Detail: " + std::string(std::strerror(errno)));
        throw EngineError(code::FileError, "Cannot put the table in place", context);
    }
    FileSync::syncDirectoryOf(p.path, p.context);
}

void SqliteEngine::createTable(const std::string& databaseName, const std::string& tableName,
                               const TableSchema& schema)
{
    const Place p = place(databaseName, tableName);
    try {
        TableLayout::validate(schema);
    } catch (const EngineError& e) {
        throw EngineError(e.code(), e.text(), p.context);
    }
    if (exists(p.path))
        throw EngineError(code::TableExists, "The table already exists", p.context);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(p.path).parent_path(), ec);
    if (ec) {
        std::vector<std::string> context = p.context;
        context.push_back("Detail: " + ec.message());
        throw EngineError(code::FileError, "Cannot make the table's directory", context);
    }
    // The table is made apart and renamed into place, so that nobody ever
    // opens half a table. It is left with a rollback journal, so that the
    // file is the whole table; its first read-write opening turns it to WAL.
    TableCopy copy(p.path, p.context);
    {
        SqliteDb db(copy.path(), SqliteDb::Mode::Create, p.context);
        db.exec("PRAGMA journal_mode=OFF");
        WriteTransaction transaction(db);
        const std::string locale = schema.collation.empty() ? Collation::kRoot : schema.collation;
        TableLayout(schema).create(db, Collation(locale, Collation::Strength::Secondary).version());
        transaction.commit();
    }
    putInPlace(copy.named(), p);
}

void SqliteEngine::renameTable(const std::string& databaseName, const std::string& from, const std::string& to)
{
    const Place source = existingTable(databaseName, from);
    const Place target = place(databaseName, to);
    if (exists(target.path))
        throw EngineError(code::TableExists, "The table already exists", target.context);
    {
        SqliteDb db(source.path, SqliteDb::Mode::ReadWrite, source.context);
        takeWholeFile(db);
        // Moved while still held, so that nobody opens it half way.
        putInPlace(source.path, target);
    }
    for (const char* suffix : kSideFiles)
        ::unlink((source.path + suffix).c_str());
}

void SqliteEngine::dropTable(const std::string& databaseName, const std::string& tableName)
{
    const Place p = existingTable(databaseName, tableName);
    {
        SqliteDb db(p.path, SqliteDb::Mode::ReadWrite, p.context);
        takeWholeFile(db);
        if (::unlink(p.path.c_str()) != 0) {
            std::vector<std::string> context = p.context;
            context.push_back("Detail: " + std::string(std::strerror(errno)));
            throw EngineError(code::FileError, "Cannot delete the table", context);
        }
    }
    for (const char* suffix : kSideFiles)
        ::unlink((p.path + suffix).c_str());
    FileSync::syncDirectoryOf(p.path, p.context);
}

std::unique_ptr<Table> SqliteEngine::openTable(const std::string& databaseName, const std::string& tableName,
                                               OpenMode mode)
{
    const Place p = existingTable(databaseName, tableName);
    return std::make_unique<SqliteTable>(tableName, p.path, mode, p.context);
}

void SqliteEngine::setPicture(const std::string& databaseName, const std::string& tableName,
                              const std::string& field, const std::string& picture)
{
    const Place p = existingTable(databaseName, tableName);
    SqliteTable::checkWritable(p.path, p.context);
    SqliteDb db(p.path, SqliteDb::Mode::ReadWrite, p.context);
    // Kept from the start, so that not even a failure below takes them
    // from a reader who may not write the directory.
    db.keepSideFiles();
    db.exec("PRAGMA synchronous=FULL");
    const TableLayout layout = TableLayout::read(db);
    const int index = layout.fieldIndex(field);
    if (index < 0)
        db.raise(code::FieldNotFound, "The table has no such field", {"Field: " + field});
    if (!picture.empty()) {
        // Refuses a malformed picture before anything is stored.
        try {
            Picture{picture};
        } catch (const EngineError& e) {
            db.raise(e.code(), e.text(), e.context());
        }
    }
    WriteTransaction transaction(db);
    if (picture.empty()) {
        Statement st = db.prepare("DELETE FROM tess_pictures WHERE field = ?");
        st.bind(1, index + 1);
        st.step();
    } else {
        Statement st = db.prepare("INSERT OR REPLACE INTO tess_pictures(field, picture) VALUES (?, ?)");
        st.bind(1, index + 1).bindText(2, picture);
        st.step();
    }
    transaction.commit();
}

std::vector<std::string> SqliteEngine::checkTable(const std::string& databaseName, const std::string& tableName)
{
    const Place p = existingTable(databaseName, tableName);
    return TableChecker::check(p.path, p.context);
}

void SqliteEngine::addPassword(const std::string& password) { KeyRing::instance().add(password); }

void SqliteEngine::removePassword(const std::string& password) { KeyRing::instance().remove(password); }

void SqliteEngine::removeAllPasswords() { KeyRing::instance().clear(); }

bool SqliteEngine::tableProtected(const std::string& databaseName, const std::string& tableName) const
{
    const Place p = existingTable(databaseName, tableName);
    return SqliteDb::encrypted(p.path, p.context);
}

void SqliteEngine::protectTable(const std::string& databaseName, const std::string& tableName,
                                const std::string& password)
{
    const Place p = existingTable(databaseName, tableName);
    if (password.empty())
        throw EngineError(code::InvalidValue, "A protected table needs a password that is not empty", p.context);
    recode(p, password);
}

void SqliteEngine::unprotectTable(const std::string& databaseName, const std::string& tableName)
{
    const Place p = existingTable(databaseName, tableName);
    if (!SqliteDb::encrypted(p.path, p.context))
        throw EngineError(code::InvalidValue, "The table is not protected", p.context);
    recode(p, {});
}

void SqliteEngine::protectTableLike(const std::string& databaseName, const std::string& tableName,
                                    const std::string& keyDatabase, const std::string& keyTable)
{
    const Place key = existingTable(keyDatabase, keyTable);
    if (!SqliteDb::encrypted(key.path, key.context))
        throw EngineError(code::InvalidValue, "The table whose password is to be taken is not protected",
                          key.context);
    const Place p = existingTable(databaseName, tableName);
    // Opening the key table tries the run's passwords and puts the one that
    // opens it first in the ring (InsufficientRights when none does).
    { SqliteDb opened(key.path, SqliteDb::readOnlyMode(key.path, key.context), key.context); }
    KeyRing::instance().tryEach([&](std::string_view password) {
        std::string copy(password);
        try {
            recode(p, copy);
        } catch (...) {
            Secret::wipe(copy.data(), copy.size());
            throw;
        }
        Secret::wipe(copy.data(), copy.size());
        return true;
    });
}

void SqliteEngine::recode(const Place& p, const std::string& password)
{
#ifndef SQLITE_HAS_CODEC
    throw EngineError(code::InvalidConfiguration, "This engine library cannot protect tables", p.context);
#endif
    // Held alone from before the copy until the copy has taken its place, so
    // that no write of another program is lost with the old file.
    SqliteDb db(p.path, SqliteDb::Mode::ReadWrite, p.context);
    TableLayout::read(db);  // refuses a file that is not a table
    takeWholeFile(db);
    TableCopy copy(p.path, p.context);
    {
        Statement attach = db.prepare("ATTACH DATABASE ? AS recoded KEY ?");
        attach.bindText(1, copy.path()).bindText(2, password);
        attach.step();
    }
    db.exec("PRAGMA recoded.journal_mode=OFF");
    db.exec("SELECT sqlcipher_export('recoded')");
    db.exec("DETACH DATABASE recoded");
    struct stat st;
    const std::string named = copy.named(::stat(p.path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0600);
    if (::rename(named.c_str(), p.path.c_str()) != 0) {
        std::vector<std::string> context = p.context;
        context.push_back("Detail: " + std::string(std::strerror(errno)));
        throw EngineError(code::FileError, "Cannot put the table in place", context);
    }
    FileSync::syncDirectoryOf(p.path);
}

}  // namespace storage

extern "C" __attribute__((visibility("default"))) std::uint32_t tessalind_engine_interface_version()
{
    return storage::kEngineInterfaceVersion;
}

extern "C" __attribute__((visibility("default"))) storage::Engine* tessalind_engine_start()
{
    // Made once and never destroyed: tables may close after static destruction.
    static storage::Engine* const engine = new storage::SqliteEngine;
    return engine;
}
