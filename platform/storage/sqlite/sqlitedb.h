#pragma once
// A SQLite connection of the engine, with its prepared statements cached, and
// SQLite's failures turned into engine errors that name the table.
#include "platform/storage/sqlite/statement.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct sqlite3;

namespace storage {

class SqliteDb {
public:
    enum class Mode {
        ReadWrite,
        ReadOnly,
        // Only for a file that nothing can change (on a read-only file
        // system): read without locks and without the -wal and -shm files.
        Immutable,
        Create,
    };
    // Opens the file. `context` names the table in every error raised here
    // and by its statements: the alias or directory, then the file. Raises
    // EngineError. An encrypted file is opened with the first password of
    // the engine's KeyRing that fits, InsufficientRights when none does.
    SqliteDb(const std::string& path, Mode mode, std::vector<std::string> context);
    // How to open the file for reading only. A table in WAL mode is read
    // through its -wal and -shm files, which SQLite makes when they are
    // missing; in a directory this user cannot write they must be there
    // already (FileError naming the directory when they are not), except on
    // a read-only file system, where nothing can change the file.
    // Whether an existing file is encrypted; BadFile when it can be neither a
    // plain nor an encrypted SQLite file. A missing or empty file is not.
    static bool encrypted(const std::string& path, const std::vector<std::string>& context);
    static Mode readOnlyMode(const std::string& path, const std::vector<std::string>& context);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    sqlite3* handle() const { return m_db; }
    // Whether the file is encrypted; it was opened with a password the
    // engine knows (KeyRing), or InsufficientRights was raised.
    bool isProtected() const { return m_protected; }
    const std::string& path() const { return m_path; }
    const std::vector<std::string>& context() const { return m_context; }
    void exec(const std::string& sql);
    Statement prepare(const std::string& sql);
    std::int64_t scalar(const std::string& sql);  // the first column of the first row
    void setBusyTimeout(int milliseconds);
    // Takes the file for this connection alone until it closes (SQLite's
    // exclusive locking mode); false, at once, when another connection of
    // any process has it open.
    bool takeAlone();
    // Leaves the -wal and -shm files beside the table when the last
    // connection closes (the -wal emptied), so that a reader who may not
    // write the directory still finds them.
    void keepSideFiles();

    // A failed call of SQLite as an engine error of the matching code.
    [[noreturn]] void fail(int rc, const std::string& doing) const;
    [[noreturn]] void fail(const std::string& doing) const;
    // An engine error with this connection's context and the further lines.
    [[noreturn]] void raise(std::uint16_t code, const std::string& text,
                            const std::vector<std::string>& more = {}) const;

private:
    void openHandle(const std::string& uri, int flags);

    std::string m_path;
    std::vector<std::string> m_context;
    sqlite3* m_db = nullptr;
    bool m_protected = false;
    std::map<std::string, sqlite3_stmt*, std::less<>> m_statements;
};

}  // namespace storage
