#pragma once
// The engine's SQLite VFS: the system's own ("unix"), through which every
// connection of the engine opens its files, with two additions.
//
//  - Each page of a -shm file (SQLite's WAL index, which it maps into
//    memory) gets its disk blocks when it is mapped. A file system that
//    cannot give a block to a written page of a shared mapping stops the
//    process with SIGBUS; asked for up front, a full disk is an error
//    (SQLITE_FULL) of the call that maps it, and the process goes on.
//  - A file without a name (O_TMPFILE) may be lent to SQLite by its
//    descriptor (LentFile), so that a copy of a table is written where no
//    other program can open it, and vanishes if the process dies.
#include <string>

namespace storage {

class EngineVfs {
public:
    // The VFS's name for sqlite3_open_v2; registered at the first call.
    static const char* name();

    // Makes the open file `fd` reachable under name() while it lives. The
    // file belongs to the one connection that opens it: it takes no locks,
    // and that connection keeps no journal for it (journal_mode OFF), since
    // a copy that fails half way is thrown away whole.
    class LentFile {
    public:
        explicit LentFile(int fd);
        ~LentFile();
        LentFile(const LentFile&) = delete;
        LentFile& operator=(const LentFile&) = delete;
        // What SQLite opens it by.
        const std::string& path() const { return m_path; }

    private:
        std::string m_path;
    };
};

}  // namespace storage
